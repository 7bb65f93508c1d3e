// The on-disk records of a PE resource tree, shared by its reader (pe_resource_read.cpp) and its
// layout (pe_resource_layout.cpp); the tree itself is described in pe_resources.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tools {

// Set in a name field: the rest is the offset of a string. Set in an offset field: the rest is
// the offset of a subdirectory, else of a data entry.
constexpr uint32_t kResourceHighBit = 0x80000000u;

// A directory header; its entries follow it.
constexpr size_t kResourceDirectoryHeaderSize = 16;
constexpr size_t kResourceNamedEntryCount = 12;  // u16 NumberOfNamedEntries
constexpr size_t kResourceIdEntryCount = 14;     // u16 NumberOfIdEntries

// A directory entry: u32 name or id, u32 offset.
constexpr size_t kResourceDirectoryEntrySize = 8;
constexpr size_t kResourceEntryName = 0;
constexpr size_t kResourceEntryOffset = 4;

// A data entry: u32 RVA of the data, u32 size, u32 code page, u32 reserved.
constexpr size_t kResourceDataEntrySize = 16;
constexpr size_t kResourceDataRva = 0;
constexpr size_t kResourceDataSize = 4;
constexpr size_t kResourceDataCodePage = 8;

}  // namespace tools
