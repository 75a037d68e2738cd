// plugin/FxFormat.h: the identifiers and sizes of the program (.fxp) and bank (.fxb) files, as
// the factory bank the library embeds, the generators that write and read it and the program's
// load and save all use them.
#pragma once

#include <cstddef>

namespace FxFormat {

// Every file starts with kFileMagic, its byte size and one of the four kinds (big-endian words).
constexpr char kFileMagic[] = "CcnK";
constexpr char kProgramValues[] = "FxCk";
constexpr char kProgramChunk[] = "FPCh";
constexpr char kBankValues[] = "FxBk";
constexpr char kBankChunk[] = "FBCh";

// A bank's header, up to an opaque bank's chunk size; the chunk itself follows that size.
constexpr std::size_t kBankHeaderBytes = 156;
constexpr std::size_t kBankChunkOffset = kBankHeaderBytes + 4;

}  // namespace FxFormat
