#include "country_names.h"

#include <initializer_list>

namespace tessaro {

namespace {

struct CountryRow {
    const char *code;
    std::initializer_list<const char *> names;
};

const CountryRow kRows[] = {
    {"us", {"сша", "америка", "usa", "united states"}},
    {"de", {"германия", "germany", "франкфурт", "frankfurt"}},
    {"nl", {"нидерланды", "голландия", "netherlands", "амстердам", "amsterdam"}},
    {"at", {"австрия", "austria", "вена", "vienna"}},
    {"fi", {"финляндия", "finland", "хельсинки", "helsinki"}},
    {"fr", {"франция", "france", "paris"}},
    {"gb", {"великобритания", "англия", "лондон", "united kingdom", "uk", "london"}},
    {"pl", {"польша", "poland", "варшава", "warsaw"}},
    {"tr", {"турция", "turkey", "стамбул"}},
    {"kz", {"казахстан", "kazakhstan", "алматы"}},
    {"ru", {"россия", "russia"}},
    {"se", {"швеция", "sweden", "стокгольм"}},
    {"ch", {"швейцария", "switzerland"}},
    {"lv", {"латвия", "latvia"}},
    {"lt", {"литва", "lithuania"}},
    {"ee", {"эстония", "estonia"}},
    {"jp", {"япония", "japan"}},
    {"sg", {"сингапур", "singapore"}},
    {"ca", {"канада", "canada"}},
    {"it", {"италия", "italy"}},
    {"es", {"испания", "spain"}},
    {"cz", {"чехия", "czech"}},
    {"hu", {"венгрия", "hungary"}},
    {"ro", {"румыния", "romania"}},
    {"bg", {"болгария", "bulgaria"}},
    {"rs", {"сербия", "serbia"}},
    {"am", {"армения", "armenia"}},
    {"ge", {"грузия", "georgia"}},
    {"il", {"израиль", "israel"}},
    {"ae", {"оаэ", "дубай", "uae"}},
    {"hk", {"гонконг", "hong kong"}},
    {"kr", {"корея", "korea"}},
    {"in", {"индия", "india"}},
    {"br", {"бразилия", "brazil"}},
    {"au", {"австралия", "australia"}},
    {"no", {"норвегия", "norway"}},
    {"dk", {"дания", "denmark"}},
    {"be", {"бельгия", "belgium"}},
    {"ie", {"ирландия", "ireland"}},
    {"pt", {"португалия", "portugal"}},
};

} // namespace

const std::vector<std::pair<QString, QString>> &countryNames() {
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> pairs;
        for (const CountryRow &row : kRows)
            for (const char *name : row.names)
                pairs.emplace_back(QString::fromUtf8(name), QString::fromLatin1(row.code));
        return pairs;
    }();
    return table;
}

} // namespace tessaro
