// The selector words of ngpcExtract and ngpcFind, read by the library (databin/read/selector_words.h).
#pragma once

#include "databin/read/selector_words.h"

namespace cli {

using databin::parseSelection;
using databin::parseSelector;
using databin::SelectionWords;
using databin::SelectorWord;

}  // namespace cli
