// frame/clap/ClapFactory.cpp
#include "frame/clap/ClapFactory.h"

#include <cstddef>
#include <cstring>

ClapFactory::ClapFactory(const clap::PluginDescriptor* d, ClapAdapter::Factory f, bool (*r)())
    : record{&count, &describe, &create},
      descriptor(d),
      instrumentFactory(f),
      ready(r) {
    // The static callbacks receive only the record's address, and self() casts that address back
    // to the factory. This cast holds only while record sits at offset zero.
    static_assert(offsetof(ClapFactory, record) == 0, "the factory record opens the object");
}

ClapFactory* ClapFactory::self(const clap::PluginFactory* r) {
    return reinterpret_cast<ClapFactory*>(const_cast<clap::PluginFactory*>(r));
}

bool ClapFactory::init() {
    // The library did its start-up when it was loaded; init only reports how that went.
    if (ready && !ready()) return false;
    initCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void ClapFactory::deinit() {
    int n = initCount.load(std::memory_order_acquire);
    // Decrements, but never below zero, so an unmatched deinit leaves the count at 0. On
    // contention, compare_exchange_weak reloads n and the loop retries with the fresh count.
    while (n > 0 && !initCount.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {}
}

const void* ClapFactory::get(const char* factoryId) const {
    if (!factoryId || std::strcmp(factoryId, clap::kPluginFactoryId) != 0) return nullptr;
    return &record;
}

std::uint32_t CLAPCALL ClapFactory::count(const clap::PluginFactory*) {
    return 1;
}

const clap::PluginDescriptor* CLAPCALL ClapFactory::describe(const clap::PluginFactory* r, std::uint32_t index) {
    // Only one plug-in is held: index 0 gives its descriptor, and any other index gives null.
    return r && index == 0 ? self(r)->descriptor : nullptr;
}

const clap::Plugin* CLAPCALL ClapFactory::create(const clap::PluginFactory* r, const clap::Host* host,
                                                 const char* pluginId) {
    if (!r || !pluginId) return nullptr;
    ClapFactory* f = self(r);
    if (std::strcmp(pluginId, f->descriptor->id) != 0) return nullptr;
    // Checked again for each instance, so no instance is made while the library's start-up reports
    // failure, whatever init returned before.
    if (f->ready && !f->ready()) return nullptr;
    return ClapAdapter::create(host, f->descriptor, f->instrumentFactory);
}
