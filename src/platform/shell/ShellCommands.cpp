#include "platform/shell/ShellCommands.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
#include <QUrl>

#include "platform/codepage/CodePage.h"
#include "resources/Strings.h"

namespace Shell {

namespace {

std::string TakeString(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

std::string TakeError(GError* error) {
  std::string out = error && error->message ? error->message : "";
  if (error) g_error_free(error);
  return out;
}

// An application's name as a menu label: a literal "&" is doubled.
std::string MenuLabel(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (*p == '&') out += '&';
    out += *p;
  }
  return out;
}

std::string OpenWithHelp(const char* appName, bool japanese) {
  const std::string name = appName ? appName : "";
  return FormatResString(IDS_SHELL_OPEN_WITH_HELP, japanese, {name});
}

std::string GroupDigits(unsigned long long n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

std::string FormatTime(time_t t) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

std::string PermissionText(mode_t mode) {
  char type = '-';
  if (S_ISDIR(mode)) type = 'd';
  else if (S_ISLNK(mode)) type = 'l';
  std::string s(1, type);
  const char* letters = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) s += (mode & (0400 >> i)) ? letters[i] : '-';
  char octal[8];
  std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mode & 0777));
  return s + " (" + octal + ")";
}

std::string OwnerText(uid_t uid, gid_t gid) {
  const passwd* pw = ::getpwuid(uid);
  const group* gr = ::getgrgid(gid);
  const std::string user = pw ? pw->pw_name : std::to_string(uid);
  const std::string grp = gr ? gr->gr_name : std::to_string(gid);
  return user + ":" + grp;
}

}  // namespace

std::string ContentTypeOf(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  std::string type;
  if (info) {
    if (const char* t = g_file_info_get_content_type(info)) type = t;
    g_object_unref(info);
  }
  g_object_unref(file);
  if (type.empty()) type = TakeString(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
  return type;
}

std::vector<ShellCommand> QueryCommands(const std::string& path, bool bCanTrash, bool japanese) {
  std::vector<ShellCommand> commands;
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return commands;
  const std::string type = ContentTypeOf(path);

  if (GAppInfo* app = g_app_info_get_default_for_type(type.c_str(), FALSE)) {
    const char* id = g_app_info_get_id(app);
    // Named after the application: the program's own "Open" is in the same menu.
    const char* name = g_app_info_get_name(app);
    const std::string label = !name || !*name ? LoadResString(IDS_SHELL_OPEN_DEFAULT, japanese)
                                              : FormatResString(IDS_SHELL_OPEN_WITH_APP, japanese, {name});
    if (id) commands.push_back({ShellCommand::Command, "open", label, OpenWithHelp(name, japanese), id, {}});
    g_object_unref(app);
  }
  ShellCommand openWith{ShellCommand::Popup, "", LoadResString(IDS_SHELL_OPEN_WITH, japanese), "", "", {}};
  GList* apps = g_app_info_get_all_for_type(type.c_str());
  for (GList* l = apps; l; l = l->next) {
    auto* app = static_cast<GAppInfo*>(l->data);
    const char* id = g_app_info_get_id(app);
    if (!id || !g_app_info_should_show(app)) continue;
    openWith.children.push_back({ShellCommand::Command, "openwith", MenuLabel(g_app_info_get_name(app)),
                                 OpenWithHelp(g_app_info_get_name(app), japanese), id, {}});
  }
  g_list_free_full(apps, g_object_unref);
  if (!openWith.children.empty()) commands.push_back(std::move(openWith));

  const ShellCommand separator{ShellCommand::Separator, "", "", "", "", {}};
  if (!commands.empty()) commands.push_back(separator);
  commands.push_back({ShellCommand::Command, "copy", LoadResString(IDS_SHELL_COPY, japanese),
                      LoadResString(IDS_SHELL_COPY_HELP, japanese), "", {}});
  if (bCanTrash) {
    commands.push_back(separator);
    commands.push_back({ShellCommand::Command, "delete", LoadResString(IDS_SHELL_TRASH, japanese),
                        LoadResString(IDS_SHELL_TRASH_HELP, japanese), "", {}});
  }
  commands.push_back(separator);
  commands.push_back({ShellCommand::Command, "properties", LoadResString(IDS_SHELL_PROPERTIES, japanese),
                      LoadResString(IDS_SHELL_PROPERTIES_HELP, japanese), "", {}});
  return commands;
}

bool LaunchApplication(const std::string& appId, const std::string& path, std::string* error) {
  GAppInfo* app = nullptr;
  if (appId.empty()) app = g_app_info_get_default_for_type(ContentTypeOf(path).c_str(), FALSE);
  else app = G_APP_INFO(g_desktop_app_info_new(appId.c_str()));
  if (!app) {
    if (error) *error = "no application";
    return false;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  GError* err = nullptr;
  const gboolean ok = g_app_info_launch(app, files, nullptr, &err);
  const std::string message = TakeError(err);
  if (error) *error = message;
  g_list_free(files);
  g_object_unref(file);
  g_object_unref(app);
  return ok;
}

bool MoveToTrash(const std::string& path, std::string* error) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* err = nullptr;
  const gboolean ok = g_file_trash(file, nullptr, &err);
  const std::string message = TakeError(err);
  if (error) *error = message;
  g_object_unref(file);
  return ok;
}

void CopyToClipboard(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  const std::string uri = TakeString(g_file_get_uri(file));
  g_object_unref(file);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromEncoded(QByteArray::fromStdString(uri))});
  data->setText(CodePage::ToQString(path));
  data->setData("x-special/gnome-copied-files", QByteArray::fromStdString("copy\n" + uri));
  QApplication::clipboard()->setMimeData(data);
}

std::vector<std::pair<std::string, std::string>> FileProperties(const std::string& path, bool japanese) {
  std::vector<std::pair<std::string, std::string>> rows;
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) != 0) return rows;
  struct stat st = lst;
  const bool link = S_ISLNK(lst.st_mode);
  const bool resolved = !link || ::stat(path.c_str(), &st) == 0;
  const size_t slash = CodePage::FindLastChar(path, '/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string type = ContentTypeOf(path);
  const std::string description = TakeString(g_content_type_get_description(type.c_str()));

  rows.emplace_back(LoadResString(IDS_PROP_NAME, japanese), name.empty() ? path : name);
  rows.emplace_back(LoadResString(IDS_PROP_TYPE, japanese), description.empty() ? type : description + " (" + type + ")");
  rows.emplace_back(LoadResString(IDS_PROP_LOCATION, japanese), folder);
  if (link) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    rows.emplace_back(LoadResString(IDS_PROP_LINK_TARGET, japanese), n > 0 ? std::string(target, static_cast<size_t>(n)) : "");
  }
  if (resolved && !S_ISDIR(st.st_mode))
    rows.emplace_back(LoadResString(IDS_PROP_SIZE, japanese),
                      FormatResString(IDS_PROP_BYTES, japanese, {GroupDigits(static_cast<unsigned long long>(st.st_size))}));
  rows.emplace_back(LoadResString(IDS_PROP_MODIFIED, japanese), FormatTime(st.st_mtime));
  rows.emplace_back(LoadResString(IDS_PROP_ACCESSED, japanese), FormatTime(st.st_atime));
  rows.emplace_back(LoadResString(IDS_PROP_PERMISSIONS, japanese), PermissionText(lst.st_mode));
  rows.emplace_back(LoadResString(IDS_PROP_OWNER, japanese), OwnerText(lst.st_uid, lst.st_gid));
  return rows;
}

bool LaunchDefault(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  GError* error = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  if (error) g_error_free(error);
  g_free(uri);
  g_object_unref(file);
  return ok;
}

}  // namespace Shell
