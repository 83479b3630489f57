// What an entry holds, told from the first bytes of its content: one table of well-known
// signatures (textures, images, sounds, text, zlib streams, archives, the game's models), then
// a four-letter tag when the content opens with one, else plain data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "databin/format/byte_order.h"

namespace databin {

// Content bytes that decide an entry's kind: the same the output name takes.
constexpr std::size_t kKindPrefixSize = 0x60;

// One row of the signature table. Content is of this kind when `magic` lies at `magicPos` and
// `confirm` (when given) accepts the content's first bytes as well.
struct KindSignature {
    std::string_view kind;       // the kind's name, as lists print it and selectors take it
    std::string_view extension;  // the name-by-kind extension; empty: the entry keeps the unpack's name
    std::size_t magicPos;
    std::string_view magic;
    bool (*confirm)(ByteView prefix);
};

// The signature table, in the order it is tried: the first row that fits gives the kind.
std::span<const KindSignature> kindSignatures();

// Kinds that no table row spells: the entry after a model, four printable ASCII bytes that open
// the content ("tag:" and those bytes), and anything else.
constexpr std::string_view kCompanionKind = "companion";
constexpr std::string_view kTagKindPrefix = "tag:";
constexpr std::string_view kDataKind = "data";
// A RIFF form the table does not know is "riff:" and its form type (trailing blanks dropped).
constexpr std::string_view kRiffKindPrefix = "riff:";

// The kind of an entry whose content begins with `prefix` (its first kKindPrefixSize bytes, or
// all of it when shorter). `companion` is true for the entry the unpack names after the model
// before it: a companion is told by its place, not its bytes.
std::string entryKind(ByteView prefix, bool companion);

// The extension that names an entry of `kind` by its kind ("dds" for "dds"), or empty for the
// kinds that keep the unpack's name: models, companions, tags and data.
std::string_view kindExtension(std::string_view kind);

// True when `extension` is one that kindExtension() gives, so that "0123.dds" names entry 123.
bool isKindExtension(std::string_view extension);

}  // namespace databin
