// plugin/PluginLibrary.h: once-per-process set-up and tear-down of the plug-in library.
#pragma once

// Called by the platform's load hook. Installs the embedded resources and builds the
// start-up tables. Returns false when the library cannot work (it must then refuse to load).
bool libraryAttach();
void libraryDetach();
// True between a successful attach and the detach.
bool isLibraryReady();

// The embedded files (archive directory 101, archive data 102, factory bank 103).
void installEmbeddedResources();
