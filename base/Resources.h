// base/Resources.h: the library's embedded resources, found by type and id. Types compare
// without regard to case ("XDAT" finds "xDat"), as Windows resource types do.
#pragma once

#include <cstddef>
#include <cstdint>

struct ResourceEntry {
    const char* type;
    int id;
    const std::uint8_t* data;
    std::size_t size;
};

// Installs the table the lookups search (the plug-in library installs its embedded files at
// load; tests install their own). The table must outlive all lookups; null clears it.
void installResources(const ResourceEntry* table, int count);

// Finds a resource with at least one byte. Returns false when there is none.
bool findResource(const char* type, int id, const std::uint8_t** data, std::size_t* size);
