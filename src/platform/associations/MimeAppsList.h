#pragma once
// The text of a mimeapps.list file, edited line by line: only the lines an edit is about
// change; every other line, group, entry and comment is written back exactly as read.

#include <string>
#include <vector>

namespace Associations {

inline constexpr const char* ADDED_ASSOCIATIONS = "Added Associations";
inline constexpr const char* REMOVED_ASSOCIATIONS = "Removed Associations";
inline constexpr const char* DEFAULT_APPLICATIONS = "Default Applications";

class CMimeAppsList {
public:
  // False when the bytes are not a key file the desktop could read (a stray line, a NUL
  // byte, invalid UTF-8, an entry before the first group); nothing may be written then.
  bool Parse(const std::string& bytes);
  std::string Text() const;

  // The desktop ids listed for a MIME type in a group (the entry the desktop reads: the last).
  std::vector<std::string> List(const std::string& group, const std::string& mimeType) const;
  bool Contains(const std::string& group, const std::string& mimeType, const std::string& id) const;
  // True when some type of the group lists the id.
  bool ListsAnywhere(const std::string& group, const std::string& id) const;
  // Appends the id to the type's list, creating the entry and the group when needed.
  // Returns false when it was listed already.
  bool Add(const std::string& group, const std::string& mimeType, const std::string& id);
  // Takes the id out of every entry of the type in the group; an entry left empty goes.
  // Returns false when it was not listed.
  bool Remove(const std::string& group, const std::string& mimeType, const std::string& id);

private:
  struct Entry {
    std::string key;    // trimmed key, empty for a line that is not an entry
    std::string group;  // the group the line belongs to
  };
  // Re-reads the key and group of every line after an edit.
  void Index();
  // The list items of an entry line as written (separators and escapes kept).
  static std::vector<std::string> RawItems(const std::string& line);
  static std::string Unescape(const std::string& item);

  std::vector<std::string> m_lines;
  std::vector<Entry> m_entries;
  bool m_bFinalNewline = true;
};

}  // namespace Associations
