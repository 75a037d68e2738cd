// frame/clap/ClapFactory.h: the library side of a CLAP plug-in: what clap_entry's functions do
// (init and deinit counted, the plug-in factory) for the one plug-in the library holds. The entry
// point in plugin/ defines the descriptor and the instrument's factory and forwards to this.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/clap/ClapAbi.h"
#include "frame/clap/ClapAdapter.h"

class ClapFactory {
public:
    // descriptor and its texts live as long as the library. ready tells whether the library's
    // start-up (resources, tables) succeeded.
    ClapFactory(const clap::PluginDescriptor* descriptor, ClapAdapter::Factory instrumentFactory, bool (*ready)());
    ClapFactory(const ClapFactory&) = delete;
    ClapFactory& operator=(const ClapFactory&) = delete;

    // clap_entry.init: true once the library works, however often a host (or a wrapper loading
    // the same file) calls it. deinit undoes one init.
    bool init();
    void deinit();
    // clap_entry.get_factory: the plug-in factory for its id, else null.
    const void* get(const char* factoryId) const;

private:
    static ClapFactory* self(const clap::PluginFactory* record);
    static std::uint32_t CLAPCALL count(const clap::PluginFactory* record);
    static const clap::PluginDescriptor* CLAPCALL describe(const clap::PluginFactory* record, std::uint32_t index);
    static const clap::Plugin* CLAPCALL create(const clap::PluginFactory* record, const clap::Host* host,
                                               const char* pluginId);

    clap::PluginFactory record;  // first: the record's address is the object's
    const clap::PluginDescriptor* descriptor;
    ClapAdapter::Factory instrumentFactory;
    bool (*ready)();
    std::atomic<int> initCount{0};
};
