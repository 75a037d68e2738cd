// gui/NativeMenu.cpp: the factory that hands out the platform's menus (headless by default).
#include "gui/NativeMenu.h"

#include <atomic>

#include "gui/HeadlessMenu.h"

namespace {
NativeMenu* createHeadless() {
    return new HeadlessMenu();
}
// Every new instance installs the platform's factory, and hosts may create instances on
// several threads at once: the pointer is atomic.
std::atomic<NativeMenu::Factory> menuFactory{&createHeadless};
}  // namespace

void NativeMenu::setFactory(Factory factory) {
    menuFactory.store(factory ? factory : &createHeadless);
}

NativeMenu* NativeMenu::create() {
    return menuFactory.load()();
}
