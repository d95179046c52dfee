import QtQuick
import QtTest
import Tessaro.Model
import Tessaro

TestCase {
    id: testCase
    name: "Intro"
    when: windowShown
    width: 920
    height: 620
    visible: true

    Component {
        id: introComponent
        IntroView {}
    }

    function cleanup() {
        AppModel.account.step = 1;
        AppModel.account.registering = false;
        AppModel.account.fromWindow = false;
        AppModel.onboarding = false;
    }

    function showIntro(step) {
        AppModel.account.step = step;
        AppModel.onboarding = true;
        const view = createTemporaryObject(introComponent, testCase);
        waitForRendering(view);
        return view;
    }
    // Waits until the screen now shown has finished moving in.
    function settle(view) {
        const screen = findChild(view, "screen" + view.screen);
        tryCompare(screen, "opacity", 1);
        tryCompare(screen.transform[0], "x", 0);
    }
    // The control `name` of the screen now shown.
    function onScreen(view, name) {
        const found = findChild(findChild(view, "screen" + view.screen), name);
        verify(found, name + " is on the current screen");
        return found;
    }

    function test_screen_follows_the_step_data() {
        return [{ tag: "greeting", step: 1, screen: 0 }, { tag: "account question", step: 2, screen: 1 },
                { tag: "sign-in", step: 3, screen: 2 }, { tag: "beyond", step: 4, screen: 2 }];
    }
    function test_screen_follows_the_step(data) {
        const view = showIntro(data.step);
        compare(view.screen, data.screen);
    }

    function test_start_leads_to_the_account_question() {
        const view = showIntro(1);
        mouseClick(onScreen(view, "startButton"));
        compare(AppModel.account.step, 2);
        tryCompare(view, "screen", 1);
    }

    function test_answers_choose_the_sign_in_button() {
        const view = showIntro(2);
        mouseClick(onScreen(view, "newCard"));
        compare(AppModel.account.registering, true);
        compare(AppModel.account.step, 3);
        compare(onScreen(view, "siteButton").text, "Создать аккаунт на сайте");
        settle(view);
        // Back from the sign-in screen returns to the question when onboarding was not opened from
        // the window.
        mouseClick(onScreen(view, "backButton"));
        compare(AppModel.account.step, 2);
        compare(AppModel.onboarding, true);
        settle(view);
        mouseClick(onScreen(view, "existingCard"));
        compare(AppModel.account.registering, false);
        compare(onScreen(view, "siteButton").text, "Войти через сайт");
    }

    function test_back_from_sign_in_opened_from_the_window_closes_onboarding() {
        const view = showIntro(3);
        AppModel.account.fromWindow = true;
        mouseClick(onScreen(view, "backButton"));
        compare(AppModel.onboarding, false);
    }

    function test_reopening_keeps_the_screen() {
        let view = showIntro(3);
        view.destroy();
        view = createTemporaryObject(introComponent, testCase);
        compare(view.screen, 2);
    }

    function test_guest_button_closes_onboarding_from_every_screen_data() {
        return [{ tag: "greeting", step: 1 }, { tag: "account question", step: 2 }, { tag: "sign-in", step: 3 }];
    }
    function test_guest_button_closes_onboarding_from_every_screen(data) {
        const view = showIntro(data.step);
        mouseClick(onScreen(view, "guestButton"));
        compare(AppModel.onboarding, false);
    }
}
