#include "platform/associations/MimeAppsList.h"

#include "platform/codepage/CodePage.h"

namespace Associations {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

enum class LineKind { Blank, Group, Entry, Invalid };

// What a line is, as the desktop's key-file reader sees it.
LineKind Classify(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == '#') return LineKind::Blank;
  if (t[0] == '[') {
    if (t.back() != ']' || t.size() < 3) return LineKind::Invalid;
    name = t.substr(1, t.size() - 2);
    for (char c : name)
      if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) return LineKind::Invalid;
    return LineKind::Group;
  }
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return LineKind::Invalid;
  name = Trim(t.substr(0, eq));
  return name.empty() ? LineKind::Invalid : LineKind::Entry;
}

// A line's trailing carriage return (a file written with CR LF) is kept through an edit.
bool TakeCarriageReturn(std::string& line) {
  if (line.empty() || line.back() != '\r') return false;
  line.pop_back();
  return true;
}

}  // namespace

bool CMimeAppsList::Parse(const std::string& bytes) {
  m_lines.clear();
  m_entries.clear();
  m_bFinalNewline = true;
  if (bytes.find('\0') != std::string::npos || !CodePage::IsValidUtf8(bytes)) return false;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) {
      m_lines.push_back(bytes.substr(start));
      m_bFinalNewline = false;
      break;
    }
    m_lines.push_back(bytes.substr(start, nl - start));
    start = nl + 1;
  }
  bool inGroup = false;
  for (const std::string& line : m_lines) {
    std::string name;
    switch (Classify(line, name)) {
      case LineKind::Invalid: return false;
      case LineKind::Group: inGroup = true; break;
      case LineKind::Entry:
        if (!inGroup) return false;
        break;
      case LineKind::Blank: break;
    }
  }
  Index();
  return true;
}

std::string CMimeAppsList::Text() const {
  std::string out;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    out += m_lines[i];
    if (i + 1 < m_lines.size() || m_bFinalNewline) out += '\n';
  }
  return out;
}

void CMimeAppsList::Index() {
  m_entries.assign(m_lines.size(), Entry{});
  std::string group;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    std::string name;
    const LineKind kind = Classify(m_lines[i], name);
    if (kind == LineKind::Group) group = name;
    m_entries[i].group = group;
    if (kind == LineKind::Entry) m_entries[i].key = name;
  }
}

std::vector<std::string> CMimeAppsList::RawItems(const std::string& line) {
  std::string value = line.substr(line.find('=') + 1);
  TakeCarriageReturn(value);
  std::vector<std::string> items(1);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      items.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      items.emplace_back();
    } else {
      items.back() += value[i];
    }
  }
  return items;
}

std::string CMimeAppsList::Unescape(const std::string& item) {
  std::string out;
  const std::string t = Trim(item);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 >= t.size()) {
      out += t[i];
      continue;
    }
    switch (t[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += t[i]; break;
    }
  }
  return out;
}

std::vector<std::string> CMimeAppsList::List(const std::string& group, const std::string& mimeType) const {
  std::vector<std::string> ids;
  for (size_t i = m_lines.size(); i-- > 0;) {
    if (m_entries[i].group != group || m_entries[i].key != mimeType) continue;
    for (const std::string& item : RawItems(m_lines[i]))
      if (std::string id = Unescape(item); !id.empty()) ids.push_back(id);
    break;
  }
  return ids;
}

bool CMimeAppsList::Contains(const std::string& group, const std::string& mimeType, const std::string& id) const {
  for (const std::string& listed : List(group, mimeType))
    if (listed == id) return true;
  return false;
}

bool CMimeAppsList::ListsAnywhere(const std::string& group, const std::string& id) const {
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (m_entries[i].group == group && !m_entries[i].key.empty() && Contains(group, m_entries[i].key, id)) return true;
  return false;
}

bool CMimeAppsList::Add(const std::string& group, const std::string& mimeType, const std::string& id) {
  if (Contains(group, mimeType, id)) return false;
  // Our id goes last, so the applications the user added before keep their precedence.
  for (size_t i = m_lines.size(); i-- > 0;) {
    if (m_entries[i].group != group || m_entries[i].key != mimeType) continue;
    std::string line = m_lines[i];
    const bool cr = TakeCarriageReturn(line);
    while (!line.empty() && IsSpace(line.back())) line.pop_back();
    if (line.back() != '=' && line.back() != ';') line += ';';
    m_lines[i] = line + id + ";" + (cr ? "\r" : "");
    return true;
  }
  const std::string entry = mimeType + "=" + id + ";";
  size_t header = m_lines.size();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    std::string name;
    if (Classify(m_lines[i], name) == LineKind::Group && name == group) header = i;
  }
  if (header < m_lines.size()) {
    // After the last entry of the group's last section, so the comments that lead into the
    // next group stay with it.
    size_t at = header + 1;
    for (size_t i = header + 1; i < m_lines.size(); ++i) {
      std::string name;
      const LineKind kind = Classify(m_lines[i], name);
      if (kind == LineKind::Group) break;
      if (kind == LineKind::Entry) at = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(at), entry);
  } else {
    if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
    m_lines.push_back("[" + group + "]");
    m_lines.push_back(entry);
    m_bFinalNewline = true;
  }
  Index();
  return true;
}

bool CMimeAppsList::Remove(const std::string& group, const std::string& mimeType, const std::string& id) {
  bool changed = false;
  for (size_t i = m_lines.size(); i-- > 0;) {
    if (m_entries[i].group != group || m_entries[i].key != mimeType) continue;
    std::vector<std::string> kept;
    bool found = false;
    for (const std::string& item : RawItems(m_lines[i])) {
      if (Unescape(item) == id) found = true;
      else if (!Trim(item).empty()) kept.push_back(item);
    }
    if (!found) continue;
    changed = true;
    if (kept.empty()) {
      m_lines.erase(m_lines.begin() + static_cast<long>(i));
      continue;
    }
    std::string line = m_lines[i];
    const bool cr = TakeCarriageReturn(line);
    line.erase(line.find('=') + 1);
    for (const std::string& item : kept) line += item + ";";
    m_lines[i] = line + (cr ? "\r" : "");
  }
  if (changed) Index();
  return changed;
}

}  // namespace Associations
