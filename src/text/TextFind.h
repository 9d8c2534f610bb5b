#pragma once
// Finding text in the lines of a document: the bytes of the query in the lines' encoding,
// with or without letter case, whole words or anywhere, forwards or backwards, wrapping
// around the end once. Runs on any thread; it only reads the lines.

#include <atomic>
#include <cstddef>
#include <string>

#include "text/TextBuffer.h"

struct FindQuery {
  std::string strNeedle;  // in the lines' encoding; no line-end bytes
  bool bMatchCase = false;
  bool bWholeWord = false;
  int nCodePage = 65001;
};

struct FindMatch {
  bool bFound = false;
  bool bWrapped = false;  // found only after going round the end
  size_t nLine = 0;
  size_t nCol = 0;
  size_t nLength = 0;
};

// Searches from the text offset `from`: forwards, a match starting at or after it; backwards,
// one ending at or before it. `progress` gets the share searched in thousandths; a raised
// `cancel` ends the search with nothing found.
FindMatch FindText(const CTextLines& lines, const FindQuery& query, size_t from, bool bForward,
                   const std::atomic<bool>& cancel, std::atomic<int>* progress = nullptr);
