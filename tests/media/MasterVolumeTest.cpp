#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "media/MasterVolume.h"
#include "platform/mixer/Mixer.h"

namespace {

// A mixer whose line and switches the test sets, recording what is written to it.
struct FakeLine {
  bool bOpens = true;
  bool bHasLine = true;
  MixerLineInfo info{2, true, 0, 65535, 65535};
  long value = 32767;
  std::vector<MixerSwitch> switches;
  std::vector<std::vector<int>> written;
  std::vector<long> volumesSet;
  std::function<void()> onChange;
};

class FakeMixer : public IMixer {
public:
  explicit FakeMixer(FakeLine& line) : m(line) {}
  bool Open() override { return m.bOpens; }
  bool FindMasterLine(MixerLineInfo& info) override {
    info = m.info;
    return m.bHasLine;
  }
  bool GetVolume(int, long& v) override {
    v = m.value;
    return true;
  }
  bool SetVolumeAll(long v) override {
    m.volumesSet.push_back(v);
    m.value = v;
    return true;
  }
  bool GetSwitches(std::vector<MixerSwitch>& s) override {
    s = m.switches;
    return true;
  }
  bool SetSwitch(const MixerSwitch&, const std::vector<int>& values) override {
    m.written.push_back(values);
    return true;
  }
  void SetChangeHandler(std::function<void()> h) override { m.onChange = std::move(h); }
  void HandleEvents() override {
    if (m.onChange) m.onChange();
  }
  FakeLine& m;
};

CMasterVolume::MixerFactory Using(FakeLine& line) {
  return [&line] { return std::make_unique<FakeMixer>(line); };
}

TEST(MasterVolume, PercentOfTheBounds) {
  FakeLine line;
  EXPECT_EQ(GetMasterPercent(Using(line)), 49);
  for (int p : {50, -50}) {
    line.volumesSet.clear();
    SetMasterPercent(p, Using(line));
    EXPECT_EQ(line.volumesSet, std::vector<long>{32767}) << p;
  }
  // A control whose bounds do not start at 0 reads back what was set.
  line.info.nMinimum = 100;
  line.info.nMaximum = 1100;
  SetMasterPercent(50, Using(line));
  EXPECT_EQ(line.value, 600);
  EXPECT_EQ(GetMasterPercent(Using(line)), 50);
}

TEST(MasterVolume, SetValueStaysWithinTheBounds) {
  FakeLine line;
  CMasterVolume master(Using(line));
  ASSERT_TRUE(master.m_bReady);
  EXPECT_EQ(master.GetMaximum(), 65535);
  for (long v : {65536L, -1L}) master.SetValue(v);
  EXPECT_TRUE(line.volumesSet.empty());
  master.SetValue(65535);
  EXPECT_EQ(line.volumesSet, std::vector<long>{65535});
}

TEST(MasterVolume, SwitchesGetAValuePerChannelAndItem) {
  FakeLine line;
  MixerSwitch mute;
  mute.bUniform = false;
  MixerSwitch select;
  select.kind = MixerSwitch::Select;
  select.nItems = 3;
  line.switches = {mute, select};
  SetMasterSound(false, Using(line));
  ASSERT_EQ(line.written.size(), 2u);
  EXPECT_EQ(line.written[0], (std::vector<int>{1, 1}));
  EXPECT_EQ(line.written[1], (std::vector<int>{0, 0, 0}));
  line.written.clear();
  SetMasterSound(true, Using(line));
  EXPECT_EQ(line.written[0], (std::vector<int>{0, 0}));
  EXPECT_EQ(line.written[1], (std::vector<int>{1, 1, 1}));
}

TEST(MasterVolume, ObserverHearsChanges) {
  FakeLine line;
  CMasterVolume master(Using(line));
  static long seen[2];
  master.SetObserver([](long v, long data) { seen[0] = v, seen[1] = data; }, 7);
  line.value = 1234;
  master.HandleEvents();
  EXPECT_EQ(seen[0], 1234);
  EXPECT_EQ(seen[1], 7);
}

TEST(MasterVolume, FailureValuesWithoutMixerLineOrControl) {
  FakeLine noMixer;
  noMixer.bOpens = false;
  FakeLine noLine;
  noLine.bHasLine = false;
  FakeLine noControl;
  noControl.info.bHasVolume = false;
  for (FakeLine* line : {&noMixer, &noLine, &noControl}) {
    CMasterVolume master(Using(*line));
    EXPECT_FALSE(master.HasVolumeControl());
    EXPECT_EQ(master.GetSteps(), -1);
    EXPECT_EQ(master.GetMinimum(), -1);
    EXPECT_EQ(master.GetMaximum(), -1);
    EXPECT_EQ(master.GetValue(), -1);
    EXPECT_EQ(GetMasterPercent(Using(*line)), -1);
    SetMasterPercent(50, Using(*line));
    EXPECT_TRUE(line->volumesSet.empty());
  }
  EXPECT_FALSE(CMasterVolume(Using(noLine)).m_bOpen);
}

TEST(MasterVolume, SystemMixerWithoutSoundCard) {
  std::string cards;
  std::getline(std::ifstream("/proc/asound/cards"), cards);
  if (!cards.empty() && cards.find("no soundcards") == std::string::npos)
    GTEST_SKIP() << "this machine has a sound card";
  CMasterVolume master;
  EXPECT_FALSE(master.m_bOpen);
  EXPECT_EQ(GetMasterPercent(), -1);
  SetMasterSound(false);
  SetMasterPercent(30);
}

}  // namespace
