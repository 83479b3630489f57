// Which view suits an entry's content, told from its bytes: an image by its format's leading
// bytes, text by its encoding, anything else in hex; and text turned into UTF-8 for the view.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "databin/format/byte_order.h"

namespace gui {

enum class PreviewKind { Image, Text, Hex };

enum class ImageFormat { Png, Jpeg, Bmp, Gif, Tiff, Dds };
// The format whose signature `leading` starts with, if any.
std::optional<ImageFormat> imageFormatOf(databin::ByteView leading);
// "PNG", "JPEG", ...
std::string_view imageFormatName(ImageFormat format);

enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };
// "UTF-8", "UTF-16 LE", ...
std::string_view encodingName(TextEncoding encoding);
// The encoding of `bytes` when they are text: UTF-16 with its byte-order mark, or UTF-8 (with a
// mark or none) that holds no zero byte and no broken sequence. `cut`: the bytes stop before
// the content does, so that a sequence cut short at their end is not broken.
std::optional<TextEncoding> textEncodingOf(databin::ByteView bytes, bool cut);

// The kind of view for content that starts with `leading` (`cut` as for textEncodingOf).
PreviewKind previewKindOf(databin::ByteView leading, bool cut);

// `bytes` in `encoding` as UTF-8, without the byte-order mark; what cannot be decoded (and a
// UTF-16 zero) becomes U+FFFD, save a sequence cut short at the very end, which is left out.
std::string textAsUtf8(databin::ByteView bytes, TextEncoding encoding);

}  // namespace gui
