#pragma once
// A fresh pair of XDG folders for every test, and what the desktop itself says about a type.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "TestSupport.h"
#include "platform/associations/Associations.h"

// Every test gets its own XDG folders.
class XdgHome : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldConfig = std::getenv("XDG_CONFIG_HOME");
    m_oldData = std::getenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", m_home.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", m_home.File("data").c_str(), 1);
    // A real program, or the desktop ignores the entry.
    m_program = m_home.Write("bin/quorvin", "#!/bin/sh\n");
    ::chmod(m_program.c_str(), 0755);
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
  }
  std::string List() const { return test::ReadFile(Associations::MimeAppsListPath()); }
  // What the desktop itself says about a type.
  QString GioMime(const char* type) const {
    QProcess p;
    p.start("gio", {"mime", type});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  test::TempDir m_home;
  std::string m_oldConfig, m_oldData, m_program;
};

