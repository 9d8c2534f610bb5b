// The association layer: mimeapps.list edits that keep every other line, the quoting of
// the Exec line, and adding and removing the entry in a temporary XDG home.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/associations/Associations.h"
#include "platform/associations/DesktopEntry.h"
#include "platform/associations/MimeAppsList.h"
#include "XdgHome.h"

using namespace Associations;

namespace {

// -------------------------------------------------------------- mimeapps.list edits

struct EditCase {
  const char* name;
  const char* before;
  bool add;  // Add, else Remove
  const char* group;
  bool changed;
  const char* after;
};

TEST(MimeAppsList, EditsChangeOnlyTheirOwnLine) {
  const char* Q = "q.desktop";
  const EditCase cases[] = {
      {"new file", "", true, ADDED_ASSOCIATIONS, true, "[Added Associations]\nimage/png=q.desktop;\n"},
      {"new group after the others",
       "# mine\n[Default Applications]\nimage/png=eog.desktop\n", true, ADDED_ASSOCIATIONS, true,
       "# mine\n[Default Applications]\nimage/png=eog.desktop\n\n[Added Associations]\nimage/png=q.desktop;\n"},
      {"appended after the user's own",
       "[Added Associations]\nimage/png=eog.desktop;gimp.desktop\ntext/plain=gedit.desktop;\n", true,
       ADDED_ASSOCIATIONS, true,
       "[Added Associations]\nimage/png=eog.desktop;gimp.desktop;q.desktop;\ntext/plain=gedit.desktop;\n"},
      {"new key after the group's last entry, comments of the next group stay",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n# next\n[Removed Associations]\nimage/png=x.desktop;\n",
       true, ADDED_ASSOCIATIONS, true,
       "[Added Associations]\ntext/plain=gedit.desktop;\nimage/png=q.desktop;\n\n# next\n[Removed Associations]\nimage/png=x.desktop;\n"},
      {"already listed", "[Added Associations]\nimage/png=q.desktop;\n", true, ADDED_ASSOCIATIONS, false,
       "[Added Associations]\nimage/png=q.desktop;\n"},
      {"CR LF and no final line feed kept", "[Added Associations]\r\nimage/png = eog.desktop\r\n[X]\r\na=b", true,
       ADDED_ASSOCIATIONS, true, "[Added Associations]\r\nimage/png = eog.desktop;q.desktop;\r\n[X]\r\na=b"},
      {"the last of two sections gets the new key", "[Added Associations]\na/b=x;\n[Other]\n[Added Associations]\nc/d=y;\n",
       true, ADDED_ASSOCIATIONS, true,
       "[Added Associations]\na/b=x;\n[Other]\n[Added Associations]\nc/d=y;\nimage/png=q.desktop;\n"},
      {"removed from the middle", "[Added Associations]\nimage/png=eog.desktop;q.desktop;gimp.desktop;\n", false,
       ADDED_ASSOCIATIONS, true, "[Added Associations]\nimage/png=eog.desktop;gimp.desktop;\n"},
      {"an entry left empty goes, the group stays", "[Added Associations]\nimage/png=q.desktop;\ntext/plain=g;\n", false,
       ADDED_ASSOCIATIONS, true, "[Added Associations]\ntext/plain=g;\n"},
      {"every copy of the key", "[Added Associations]\nimage/png=q.desktop\nimage/png=a;q.desktop;\n", false,
       ADDED_ASSOCIATIONS, true, "[Added Associations]\nimage/png=a;\n"},
      {"not listed: nothing changes", "[Added Associations]\nimage/png=eog.desktop;\n[Removed Associations]\nimage/png=q.desktop;\n",
       false, ADDED_ASSOCIATIONS, false,
       "[Added Associations]\nimage/png=eog.desktop;\n[Removed Associations]\nimage/png=q.desktop;\n"},
      {"other groups are not ours", "[Default Applications]\nimage/png=q.desktop;\n", false, ADDED_ASSOCIATIONS, false,
       "[Default Applications]\nimage/png=q.desktop;\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMimeAppsList list;
    ASSERT_TRUE(list.Parse(c.before));
    EXPECT_EQ(c.add ? list.Add(c.group, "image/png", Q) : list.Remove(c.group, "image/png", Q), c.changed);
    EXPECT_EQ(list.Text(), c.after);
    if (c.add) EXPECT_TRUE(list.Contains(c.group, "image/png", Q));
    else EXPECT_FALSE(list.Contains(c.group, "image/png", Q));
  }
}

TEST(MimeAppsList, RefusesWhatTheDesktopCannotRead) {
  const std::string damaged[] = {
      "[Added Associations]\nthis line means nothing\n",
      "image/png=a.desktop;\n[Added Associations]\n",
      std::string("[Added Associations]\nimage/png=a\0b;\n", 33),
      "[Added Associations]\nimage/png=caf\xe9;\n",
      "[Added Associations\nimage/png=a;\n",
      "[Added Associations]\n=a;\n",
  };
  for (const std::string& bytes : damaged) {
    CMimeAppsList list;
    EXPECT_FALSE(list.Parse(bytes)) << bytes;
  }
  CMimeAppsList ok;
  EXPECT_TRUE(ok.Parse("\n  # comment\n\n[Default Applications]\n  text/plain =  a.desktop \n"));
}

// -------------------------------------------------------------- Exec quoting

// Launches the entry through GIO on one file and returns the arguments the program saw.
std::vector<std::string> LaunchAndCollect(const std::string& entryPath, const std::string& file, const std::string& out) {
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entryPath.c_str());
  if (!info) return {"<entry not accepted>"};
  GFile* gfile = g_file_new_for_path(file.c_str());
  GList* files = g_list_append(nullptr, gfile);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch(G_APP_INFO(info), files, nullptr, &error);
  g_list_free(files);
  g_object_unref(gfile);
  g_object_unref(info);
  if (!launched) {
    std::string message = error ? error->message : "?";
    g_clear_error(&error);
    return {"<not launched: " + message + ">"};
  }
  QElapsedTimer t;
  t.start();
  struct stat st {};
  while (t.elapsed() < 10000 && !(::stat((out + ".done").c_str(), &st) == 0)) QThread::msleep(20);
  std::vector<std::string> args;
  const std::string bytes = test::ReadFile(out);
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t end = bytes.find('\0', pos);
    args.push_back(bytes.substr(pos, end - pos));
    pos = end == std::string::npos ? bytes.size() : end + 1;
  }
  return args;
}

TEST(DesktopEntry, ProgramPathAndFileNameStayOneArgumentEach) {
  test::TempDir dir;
  // A program in a folder whose name holds every character the Exec rules care about.
  const std::string folder = dir.MakeDir("bin with \"quotes\" 'single' $HOME `x` \\ back;|&<>*?#()~\nline");
  const std::string program = folder + "/view er";
  const std::string out = dir.File("args");
  dir.Write("bin with \"quotes\" 'single' $HOME `x` \\ back;|&<>*?#()~\nline/view er",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + "'\ntouch '" + out + ".done'\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const std::string entry = dir.Write("q.desktop", BuildDesktopEntry(program));
  const std::string file = dir.Write("a \"b\" $(touch pwned) `c` %u; d\n.png", "x");

  EXPECT_EQ(LaunchAndCollect(entry, file, out), std::vector<std::string>{file});
  struct stat st {};
  EXPECT_NE(::stat(dir.File("pwned").c_str(), &st), 0);
}

TEST(DesktopEntry, PathsADesktopEntryCannotHoldAreRefused) {
  EXPECT_EQ(BuildExecLine(""), "");
  EXPECT_EQ(BuildExecLine("/opt/caf\xe9/quorvin"), "");
  EXPECT_EQ(BuildExecLine("/opt/100%/quorvin"), "");
  EXPECT_EQ(BuildExecLine("/opt/quorvin"), "\"/opt/quorvin\" %f");
  EXPECT_EQ(ReadExecLine(BuildDesktopEntry("/opt/quorvin")), "\"/opt/quorvin\" %f");
}

// -------------------------------------------------------------- adding and removing

using OpenWithEntry = XdgHome;

TEST_F(OpenWithEntry, AddThenRemoveKeepsTheUsersOwnAssociations) {
  const std::string mine =
      "# my defaults\n[Default Applications]\nimage/png=eog.desktop\ntext/plain=vim.desktop\n\n"
      "[Added Associations]\nimage/png=gimp.desktop;\n[Removed Associations]\ntext/plain=quorvin-open-with.desktop;\n";
  m_home.Write("config/mimeapps.list", mine);

  EXPECT_EQ(AddOpenWith("image/png", m_program), ASSOC_OK);
  EXPECT_EQ(AddOpenWith("text/plain", m_program), ASSOC_OK);
  EXPECT_TRUE(HasOpenWith("image/png"));
  // Our id goes last; a type the user took Quorvin off stays without it.
  EXPECT_FALSE(HasOpenWith("text/plain"));
  EXPECT_EQ(List(), "# my defaults\n[Default Applications]\nimage/png=eog.desktop\ntext/plain=vim.desktop\n\n"
                    "[Added Associations]\nimage/png=gimp.desktop;quorvin-open-with.desktop;\n"
                    "[Removed Associations]\ntext/plain=quorvin-open-with.desktop;\n");
  EXPECT_EQ(OpenWithCommand(), "\"" + m_program + "\" %f");
  EXPECT_TRUE(GioMime("image/png").contains("quorvin-open-with.desktop"));
  EXPECT_FALSE(GioMime("text/plain").contains("quorvin-open-with.desktop"));

  // The same again (another extension of the type) leaves the files as they are.
  struct stat entryBefore {}, entryAfter {}, listBefore {}, listAfter {};
  ::stat(OpenWithEntryPath().c_str(), &entryBefore);
  ::stat(MimeAppsListPath().c_str(), &listBefore);
  EXPECT_EQ(AddOpenWith("image/png", m_program), ASSOC_OK);
  ::stat(OpenWithEntryPath().c_str(), &entryAfter);
  ::stat(MimeAppsListPath().c_str(), &listAfter);
  EXPECT_EQ(entryBefore.st_ino, entryAfter.st_ino);
  EXPECT_EQ(listBefore.st_ino, listAfter.st_ino);

  // Again with another path: the one entry now starts the other program.
  const std::string other = m_home.Write("bin2/quorvin", "#!/bin/sh\n");
  ::chmod(other.c_str(), 0755);
  EXPECT_EQ(AddOpenWith("image/png", other), ASSOC_OK);
  EXPECT_EQ(OpenWithCommand(), "\"" + other + "\" %f");

  // The entry stays while a type still offers it, and goes with the last one.
  EXPECT_EQ(AddOpenWith("image/gif", other), ASSOC_OK);
  EXPECT_EQ(RemoveOpenWith("image/png"), ASSOC_OK);
  EXPECT_FALSE(HasOpenWith("image/png"));
  EXPECT_TRUE(HasOpenWith("image/gif"));
  EXPECT_EQ(RemoveOpenWith("image/gif"), ASSOC_OK);
  // Left: the user's own lines (and the default gif had until now, written down when we came).
  const std::string left = List();
  EXPECT_EQ(left.find("quorvin-open-with"), left.rfind("quorvin-open-with"));  // the user's removal
  EXPECT_NE(left.find("[Added Associations]\nimage/png=gimp.desktop;\n"), std::string::npos);
  struct stat st {};
  EXPECT_NE(::stat(OpenWithEntryPath().c_str(), &st), 0);
  EXPECT_FALSE(GioMime("image/png").contains("quorvin-open"));
}

TEST_F(OpenWithEntry, RemovingWhatIsNotThereChangesNothing) {
  m_home.Write("config/mimeapps.list", "[Added Associations]\ntext/plain=gedit.desktop;\n");
  struct stat before {};
  ::stat(MimeAppsListPath().c_str(), &before);
  EXPECT_EQ(RemoveOpenWith("text/plain"), ASSOC_NOT_FOUND);
  struct stat after {};
  ::stat(MimeAppsListPath().c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not rewritten
  EXPECT_EQ(List(), "[Added Associations]\ntext/plain=gedit.desktop;\n");
}

TEST_F(OpenWithEntry, EarlierPerTypeEntriesAreReplaced) {
  const std::string earlier =
      "[Desktop Entry]\nType=Application\nName=Quorvin\nComment=Open with Quorvin\nExec=\"/old/build/quorvin\" %f\n"
      "Icon=quorvin\nTerminal=false\nNoDisplay=true\nMimeType=image/png;\n";
  m_home.Write("data/applications/quorvin-open-image-png.desktop", earlier);
  // Not ours: a file of that name the user wrote for something else.
  const std::string foreign = m_home.Write("data/applications/quorvin-open-mine.desktop", "[Desktop Entry]\nName=Mine\n");
  m_home.Write("config/mimeapps.list", "[Added Associations]\nimage/png=gimp.desktop;quorvin-open-image-png.desktop;\n");
  EXPECT_EQ(RemoveEarlierEntries(), std::vector<std::string>{"image/png"});
  EXPECT_EQ(List(), "[Added Associations]\nimage/png=gimp.desktop;\n");
  struct stat st {};
  EXPECT_NE(::stat(m_home.File("data/applications/quorvin-open-image-png.desktop").c_str(), &st), 0);
  EXPECT_EQ(::stat(foreign.c_str(), &st), 0);
}

TEST_F(OpenWithEntry, ADamagedListIsNeverRewritten) {
  const std::string damaged = "[Added Associations]\nimage/png=gimp.desktop;\n\x01\x02 garbage\n";
  m_home.Write("config/mimeapps.list", damaged);
  EXPECT_EQ(AddOpenWith("image/png", m_program), ASSOC_INVALID_DATA);
  EXPECT_EQ(List(), damaged);
  struct stat st {};
  EXPECT_NE(::stat(OpenWithEntryPath().c_str(), &st), 0);
}

TEST_F(OpenWithEntry, AListBehindALinkIsWrittenThroughIt) {
  const std::string target = m_home.Write("dotfiles/mimeapps.list", "[Default Applications]\ntext/plain=vim.desktop\n");
  ::mkdir(m_home.File("config").c_str(), 0700);
  ASSERT_EQ(::symlink(target.c_str(), MimeAppsListPath().c_str()), 0);
  EXPECT_EQ(AddOpenWith("text/plain", m_program), ASSOC_OK);
  struct stat st {};
  ASSERT_EQ(::lstat(MimeAppsListPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(test::ReadFile(target), "[Default Applications]\ntext/plain=vim.desktop\n\n[Added Associations]\n"
                                    "text/plain=quorvin-open-with.desktop;\n");
}

TEST_F(OpenWithEntry, NoRightsOnTheConfigFolderChangesNothing) {
  const std::string mine = "[Added Associations]\ntext/plain=gedit.desktop;\n";
  m_home.Write("config/mimeapps.list", mine);
  ::chmod(m_home.File("config").c_str(), 0555);
  long result = ASSOC_OK;
  {
    test::AsOrdinaryUser user;
    if (!user.Active()) GTEST_SKIP() << "cannot drop rights here";
    result = AddOpenWith("text/plain", m_program);
  }
  EXPECT_EQ(result, ASSOC_ACCESS_DENIED);
  ::chmod(m_home.File("config").c_str(), 0755);
  EXPECT_EQ(List(), mine);
  struct stat st {};
  EXPECT_NE(::stat(OpenWithEntryPath().c_str(), &st), 0);
}

TEST(AssociationTypes, ExtensionsMapToTheDesktopsTypes) {
  EXPECT_EQ(MimeTypeForExtension("jpg"), "image/jpeg");
  EXPECT_EQ(MimeTypeForExtension("jpeg"), "image/jpeg");
  EXPECT_EQ(MimeTypeForExtension("txt"), "text/plain");
  EXPECT_EQ(MimeTypeForExtension("qzxunknown"), "");
  EXPECT_EQ(MimeTypeForExtension(""), "");
}

}  // namespace
