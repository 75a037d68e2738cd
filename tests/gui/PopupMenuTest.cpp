// tests/gui/PopupMenuTest.cpp: ids, radio groups, toggles, callbacks and the menu button.
#include "gui/PopupMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "FakeHostWindow.h"
#include "TestSources.h"
#include "gui/HeadlessMenu.h"
#include "gui/Layer.h"
#include "gui/MenuButton.h"
#include "gui/MenuCallback.h"
#include "gui/MenuEntry.h"
#include "gui/MenuItem.h"

namespace {

// Appends each id it is handed to a vector the caller owns, which must outlive the callback.
struct RecordingCallback : MenuCallback {
    explicit RecordingCallback(std::vector<int32_t>& ids_) : ids(ids_) {}
    void onMenuResult(int32_t id) override { ids.push_back(id); }
    std::vector<int32_t>& ids;
};

// The cast holds only while the native menu is a HeadlessMenu or derives from it, as Refusing
// below does.
HeadlessMenu& headless(PopupMenu& menu) {
    return *static_cast<HeadlessMenu*>(menu.nativeMenu());
}

// A radio menu numbered 1 .. n in display order, as the editor builds them.
PopupMenu* radioMenu(std::vector<MenuItem*>& items, int n) {
    // Ids run 1..n, and linkRadioGroup gives each item the other n - 1 as its group, so 4 items
    // give groups of 3.
    auto* menu = new PopupMenu();
    for (int k = 1; k <= n; ++k) {
        items.push_back(new MenuItem("entry " + std::to_string(k), k, MenuItem::kRadio));
        menu->addEntry(items.back());
    }
    PopupMenu::linkRadioGroup(items);
    return menu;
}

// Picks id in the menu, as the user would.
void choose(PopupMenu& menu, int32_t id) {
    // The headless menu hands back nextChoice from popup, so it must be set before the call.
    headless(menu).nextChoice = id;
    menu.popup(nullptr, 0, 0);
}

MouseEvent press(int32_t x, int32_t y, uint8_t flags) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

}  // namespace

// Submenus get negative ids, each new one one below the last. A submenu's entries are looked up
// only through that submenu.
TEST(PopupMenu, EntriesAppendInOrderAndSubmenusGetAutomaticIds) {
    PopupMenu menu("top");
    auto* sub = new PopupMenu("more");
    auto* other = new PopupMenu("other");
    EXPECT_LT(sub->getId(), 0);
    EXPECT_EQ(other->getId(), sub->getId() - 1);
    auto* item = new MenuItem("one", 1);
    menu.addEntry(item);
    menu.addEntry(sub);
    menu.addEntry(other);
    sub->addEntry(new MenuItem("", 7));
    EXPECT_EQ(item->getOwner(), &menu);
    ASSERT_EQ(headless(menu).items.size(), 3u);
    EXPECT_EQ(headless(menu).items[0].id, 1);
    EXPECT_EQ(headless(menu).items[0].title, "one");
    EXPECT_EQ(headless(menu).items[1].submenu, sub->nativeMenu());
    EXPECT_EQ(headless(menu).items[2].id, other->getId());
    EXPECT_EQ(menu.entry(7), nullptr);  // lookup is per menu
    EXPECT_EQ(sub->entry(7)->getTitle(), "");
}

// Choosing an already checked radio item keeps it checked. A choice of 0 is a dismissal and leaves
// the marks as they were.
TEST(PopupMenu, RadioGroupKeepsExactlyTheChosenItemChecked) {
    std::vector<MenuItem*> items;
    std::unique_ptr<PopupMenu> menu(radioMenu(items, 4));
    for (MenuItem* item : items) EXPECT_FALSE(item->isChecked());  // a new menu shows no marks
    EXPECT_EQ(items[0]->getGroup().size(), 3u);

    struct Step {
        const char* name;
        int32_t choice;
        int32_t checkedId;
    };
    const Step steps[] = {
        {"third", 3, 3}, {"third again stays", 3, 3}, {"first", 1, 1}, {"dismissed keeps marks", 0, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        choose(*menu, s.choice);
        for (MenuItem* item : items) {
            const bool expected = item->getId() == s.checkedId;
            EXPECT_EQ(item->isChecked(), expected) << item->getId();
            // The item's own flag and the native menu's mark must agree for every id.
            EXPECT_EQ(headless(*menu).isChecked(item->getId()), expected) << item->getId();
        }
    }
}

// The toggle flips on each choice and a plain item never gets a mark. A dismissal (0) is not
// passed to the callback, while an id with no entry still is, so the results are 5, 5, 6, 42.
TEST(PopupMenu, ToggleAlternatesAndCallbackGetsEveryChosenId) {
    std::vector<int32_t> results;
    PopupMenu menu;
    auto* toggle = new MenuItem("loop", 5, MenuItem::kToggle);
    auto* plain = new MenuItem("plain", 6);
    menu.addEntry(toggle);
    menu.addEntry(plain);
    menu.setCallback(new RecordingCallback(results));

    choose(menu, 5);
    EXPECT_TRUE(toggle->isChecked());
    choose(menu, 5);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(headless(menu).isChecked(5));
    choose(menu, 6);
    EXPECT_FALSE(plain->isChecked());
    choose(menu, 0);   // Escape or a click outside
    choose(menu, 42);  // an id with no entry still reaches the callback
    EXPECT_EQ(results, (std::vector<int32_t>{5, 5, 6, 42}));
}

TEST(PopupMenu, ToggleFollowsTheNativeMarkOnly) {
    // A native menu that refuses to set marks.
    struct Refusing : HeadlessMenu {
        bool setChecked(int32_t, bool) override { return false; }
    };
    // The factory is reset right after this menu is built, so only this menu gets the refusing
    // native menu.
    NativeMenu::setFactory([]() -> NativeMenu* { return new Refusing(); });
    PopupMenu menu;
    NativeMenu::setFactory(nullptr);
    auto* toggle = new MenuItem("loop", 5, MenuItem::kToggle);
    menu.addEntry(toggle);
    choose(menu, 5);
    // The toggle keeps the mark state the native menu reports, and here that is always unchecked.
    EXPECT_FALSE(toggle->isChecked());
}

TEST(MenuButton, ChosenIdSetsTheIndexAndMarksTheItem) {
    FakeHostWindow host;
    TestIndexSource target(0);
    std::vector<MenuItem*> items;
    PopupMenu* menu = radioMenu(items, 3);
    // The item ids 1..3 map to indexes 0..2. The menu opens at the given popup point (100, 100)
    // rather than at the press.
    auto* button = new MenuButton(&target, menu, Rect(100, 100, 50, 20), 100, 100, MenuButton::kLeftButton);
    host.rootProxy()->addLayer(new Layer(button));

    headless(*menu).nextChoice = 3;
    host.rootFrame().leftDown(press(110, 105, MouseEvent::kLeft));
    // Choosing id 3 writes index 2.
    EXPECT_EQ(target.writes, (std::vector<int32_t>{2}));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(headless(*menu).trackedWindow, host.nativeWindow());
    EXPECT_EQ(headless(*menu).trackedX, 100);
    EXPECT_EQ(headless(*menu).trackedY, 100);

    headless(*menu).nextChoice = 1;
    // With the popup point off, the menu opens where the press was, at (130, 115).
    button->setUsePopupPoint(false);
    host.rootFrame().leftDown(press(130, 115, MouseEvent::kLeft));
    EXPECT_EQ(target.writes, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(headless(*menu).trackedX, 130);
    EXPECT_EQ(headless(*menu).trackedY, 115);
    EXPECT_EQ(host.rootFrame().focus(), nullptr);  // it takes no focus
}

// The selector decides which mouse buttons open the menu, and trackCount counts the openings. x
// 160 lies past the button's area, which spans x 100..149.
TEST(MenuButton, OpensOnlyForItsButtonAndInsideItsArea) {
    struct Case {
        const char* name;
        int32_t selector;
        int which;
        int32_t x;
        int opens;
    };
    // which: 1 left, 2 middle, 3 right press.
    const Case cases[] = {
        {"left on left", MenuButton::kLeftButton, 1, 110, 1},
        {"right on left", MenuButton::kLeftButton, 3, 110, 0},
        {"right on right", MenuButton::kRightButton, 3, 110, 1},
        {"middle on middle", MenuButton::kMiddleButton, 2, 110, 1},
        {"middle on any", MenuButton::kAnyButton, 2, 110, 1},
        {"right on any", MenuButton::kAnyButton, 3, 110, 1},
        {"outside", MenuButton::kAnyButton, 1, 160, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestIndexSource target(0);
        MenuButton button(&target, new PopupMenu(), Rect(100, 100, 50, 20), 0, 0, c.selector);
        const MouseEvent e = press(c.x, 105, 0);
        if (c.which == 1) button.leftDown(e);
        if (c.which == 2) button.middleDown(e);
        if (c.which == 3) button.rightDown(e);
        EXPECT_EQ(headless(button.getMenu()).trackCount, c.opens);
    }
}

// Hosts may create instances on two threads at once, and each builds its menus: automatic ids
// stay unique. (A plain counter decremented from two threads handed out duplicates; found by
// the validator under ThreadSanitizer.)
TEST(MenuEntry, AutomaticIdsStayUniqueWhenMenusAreBuiltOnTwoThreads) {
    constexpr int kEach = 20000;
    std::vector<int32_t> ids[2];
    // Each MenuEntry built with id 0 gets an automatic id. Each side appends only to its own
    // vector, so the two threads share nothing but the id counter.
    auto build = [&](int side) {
        for (int i = 0; i < kEach; ++i) ids[side].push_back(MenuEntry(0, "x").getId());
    };
    std::thread other(build, 1);
    build(0);
    other.join();
    // 40000 distinct ids in the set means no id was handed out twice.
    std::set<int32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * kEach));
}
