# QtQml's own QML types as the linter and the QML compiler need them. Debian ships them in
# qml6-module-qtqml, which the build does not need at run time (the types live in libQt6Qml); rather
# than depend on that package, the same description is generated here from Qt's installed metatypes
# with Qt's own registrar, beside the build's own modules: one import root serves the tools (the
# program never imports from the build tree).

function(tessaro_generate_qtqml_types)
    get_target_property(registrar Qt6::qmltyperegistrar IMPORTED_LOCATION)
    set(metatypes ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBS}/metatypes)
    set(version_args --major-version=${Qt6_VERSION_MAJOR} --minor-version=${Qt6_VERSION_MINOR}
        --past-major-version=2)
    # module name, its folder, its metatypes, the metatypes its types derive from, extra qmldir lines
    set(modules
        "QtQml|QtQml|qml|core,qmlcore|import QtQml.Models auto\nimport QtQml.WorkerScript auto\n"
        "QtQml.Models|QtQml/Models|qmlmodels|core,qml|")
    foreach(module IN LISTS modules)
        string(REPLACE "|" ";" parts "${module}")
        list(GET parts 0 uri)
        list(GET parts 1 folder)
        list(GET parts 2 lib)
        list(GET parts 3 bases)
        list(LENGTH parts n)
        set(extra "")
        if(n GREATER 4)
            list(GET parts 4 extra)
        endif()
        set(foreign "")
        string(REPLACE "," ";" bases "${bases}")
        foreach(base IN LISTS bases)
            list(APPEND foreign ${metatypes}/qt6${base}_none_metatypes.json)
        endforeach()
        list(JOIN foreign "," foreign)
        set(out ${TESSARO_QML_DIR}/${folder})
        file(MAKE_DIRECTORY ${out})
        execute_process(
            COMMAND ${registrar} --generate-qmltypes=${out}/plugins.qmltypes
                --import-name=${uri} ${version_args} --foreign-types=${foreign}
                -o ${out}/registration.cpp ${metatypes}/qt6${lib}_none_metatypes.json
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "qmltyperegistrar could not describe ${uri} from ${metatypes}")
        endif()
        file(REMOVE ${out}/registration.cpp)
        string(REPLACE "\\n" "\n" extra "${extra}")
        file(WRITE ${out}/qmldir "module ${uri}\ntypeinfo plugins.qmltypes\n${extra}")
    endforeach()
endfunction()
tessaro_generate_qtqml_types()
