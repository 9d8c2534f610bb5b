#include "platform/shell/ShellIcons.h"

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <unordered_map>

#include "platform/codepage/CodePage.h"

namespace Shell {

namespace {

constexpr int kSizes[] = {16, 22, 32, 48};

std::unordered_map<std::string, QIcon>& Cache() {
  static std::unordered_map<std::string, QIcon> cache;
  return cache;
}

const QFileIconProvider& Provider() {
  static QFileIconProvider provider;
  return provider;
}

QIcon ThemeIcon(const char* name, QAbstractFileIconProvider::IconType fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), Provider().icon(fallback));
}

// The part of a name that decides its type: from the first dot on (past a leading one),
// or the whole name when it has none ("README", "Makefile").
std::string TypeKey(const std::string& name) {
  const size_t dot = name.find('.', 1);
  return dot == std::string::npos ? name : name.substr(dot);
}

QIcon LookUpFileType(const std::string& fileName) {
  static QMimeDatabase db;
  const QMimeType mime = db.mimeTypeForFile(CodePage::ToQString(fileName), QMimeDatabase::MatchExtension);
  const QIcon fallback = Provider().icon(QAbstractFileIconProvider::File);
  if (!mime.isValid()) return fallback;
  return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
}

// A curved arrow in the lower-left corner marks a link.
QPixmap WithLinkOverlay(QPixmap base) {
  QPainter p(&base);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = base.width() / base.devicePixelRatio() * 0.5;
  const QRectF box(0, base.height() / base.devicePixelRatio() - s, s, s);
  p.setPen(QPen(Qt::black, std::max<qreal>(1.0, s / 8)));
  p.setBrush(Qt::white);
  p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
  QPainterPath arrow;
  arrow.moveTo(box.left() + s * 0.25, box.bottom() - s * 0.2);
  arrow.quadTo(box.left() + s * 0.25, box.top() + s * 0.35, box.right() - s * 0.25, box.top() + s * 0.35);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 160), std::max<qreal>(1.0, s / 7)));
  p.drawPath(arrow);
  QPolygonF head;
  head << QPointF(box.right() - s * 0.15, box.top() + s * 0.35) << QPointF(box.right() - s * 0.4, box.top() + s * 0.15)
       << QPointF(box.right() - s * 0.4, box.top() + s * 0.55);
  p.setBrush(QColor(0, 0, 160));
  p.drawPolygon(head);
  return base;
}

QIcon Compose(const QIcon& normal, const QIcon& selected, bool link) {
  QIcon out;
  for (int size : kSizes) {
    QPixmap n = normal.pixmap(size, size);
    QPixmap s = selected.pixmap(size, size);
    if (n.isNull()) continue;
    if (link) {
      n = WithLinkOverlay(n);
      if (!s.isNull()) s = WithLinkOverlay(s);
    }
    out.addPixmap(n, QIcon::Normal);
    if (!s.isNull()) out.addPixmap(s, QIcon::Selected);
  }
  return out.isNull() ? normal : out;
}

QIcon Cached(const std::string& key, const std::function<QIcon()>& make) {
  auto& cache = Cache();
  const auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QIcon icon = make();
  cache.emplace(key, icon);
  return icon;
}

// The cache key of an entry's plain icon, without overlay.
std::string BaseKey(const ShellEntry& entry, bool open) {
  switch (entry.id.kind) {
    case ShellId::Desktop: return "user-desktop";
    case ShellId::Computer: return "computer";
    case ShellId::FileSystem: break;
  }
  switch (entry.role) {
    case ShellEntry::HomeFolder: return "user-home";
    case ShellEntry::FileSystemRoot: return "drive-harddisk";
    case ShellEntry::Volume: return "drive-removable-media";
    case ShellEntry::Plain: break;
  }
  if (entry.IsFolder()) return open ? "folder-open" : "folder";
  return "type:" + TypeKey(entry.name);
}

QIcon BaseIcon(const ShellEntry& entry, const std::string& key) {
  using IT = QAbstractFileIconProvider::IconType;
  return Cached(key, [&] {
    if (key.rfind("type:", 0) == 0) return LookUpFileType(entry.name);
    const IT fallback = key == "user-desktop" ? IT::Desktop
                        : key == "computer"   ? IT::Computer
                        : key.rfind("drive", 0) == 0 ? IT::Drive
                                                     : IT::Folder;
    return ThemeIcon(key.c_str(), fallback);
  });
}

}  // namespace

QIcon GetFileTypeIcon(const std::string& fileName) {
  ShellEntry entry{ShellId::ForPath(fileName), fileName, 0, 0};
  return BaseIcon(entry, BaseKey(entry, false));
}

QIcon GetEntryIcon(const ShellEntry& entry, IconKind kind) {
  const std::string key = BaseKey(entry, kind == IconKind::Open);
  const QIcon base = BaseIcon(entry, key);
  if (!(entry.attributes & SFGAO_LINK)) return base;
  return Cached("link:" + key, [&] { return Compose(base, QIcon(), true); });
}

QIcon GetTreeIcon(const ShellEntry& entry) {
  if (!entry.IsFolder() || entry.id.kind != ShellId::FileSystem || entry.role != ShellEntry::Plain)
    return GetEntryIcon(entry, IconKind::Small);
  const bool link = entry.attributes & SFGAO_LINK;
  return Cached(link ? "tree-folder-link" : "tree-folder", [&] {
    return Compose(BaseIcon(entry, "folder"), BaseIcon(entry, "folder-open"), link);
  });
}

}  // namespace Shell
