// base/Resources.cpp: lookup in the installed resource table.
#include "base/Resources.h"

#include <cctype>

namespace {
// Empty until installResources runs, so every lookup before then fails; the count is forced to 0
// whenever the table pointer is null.
const ResourceEntry* installed = nullptr;
int installedCount = 0;

bool sameType(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // True only when both strings ended together, so "XDA" against "XDAT" stops with one letter
    // left and fails.
    return *a == *b;
}
}  // namespace

void installResources(const ResourceEntry* table, int count) {
    installed = table;
    installedCount = table ? count : 0;
}

bool findResource(const char* type, int id, const std::uint8_t** data, std::size_t* size) {
    if (!type || !data || !size) return false;
    for (int i = 0; i < installedCount; ++i) {
        const ResourceEntry& e = installed[i];
        // The first entry in table order wins; entries with size 0 or null data are passed over,
        // so a later entry with the same type and id can still match.
        if (e.id == id && e.size > 0 && e.data && sameType(e.type, type)) {
            *data = e.data;
            *size = e.size;
            return true;
        }
    }
    return false;
}
