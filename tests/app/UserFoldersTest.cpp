// The user's own folders when the environment names none: the password database, never a
// folder every local user can write.

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/fileio/UserFolders.h"
#include "platform/profile/Profile.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace

TEST(UserFolders, WithoutHomeOrXdgTheHomeComesFromThePasswordDatabase) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const std::string home = pw->pw_dir;
  const struct {
    const char *home, *config, *expected;
  } rows[] = {
      {nullptr, nullptr, "/.config/Quorvin"},
      {"", "", "/.config/Quorvin"},
      {"relative/home", "relative/config", "/.config/Quorvin"},  // only absolute paths count
  };
  for (const auto& r : rows) {
    ScopedEnv h("HOME", r.home), c("XDG_CONFIG_HOME", r.config);
    EXPECT_EQ(HomeFolder(), home);
    EXPECT_EQ(CProfile::ConfigFolder(), home + r.expected);
    EXPECT_EQ(CProfile::ConfigFolder().rfind(std::string(P_tmpdir) + "/", 0), std::string::npos);
  }
  ScopedEnv h("HOME", "/somewhere/else"), c("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(HomeFolder(), "/somewhere/else");
  EXPECT_EQ(XdgBaseFolder("XDG_CONFIG_HOME", "/.config"), "/cfg");
  EXPECT_EQ(XdgBaseFolder("XDG_NOT_SET_BY_ANYONE", "/.local/share"), "/somewhere/else/.local/share");
}
