// The picture view's arithmetic: zoom text, fit, placement, clamping, zoom-box steps, keys.

#include <gtest/gtest.h>

#include "image/ImageGeometry.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"

namespace {

struct Placed {
  QSize display;
  double scale;
  QPoint offset;  // after the draw normalised it
  DrawRects rects;
};

Placed Place(QSize image, QSize client, const std::string& zoom, float anchor = 0.0f) {
  float ax = anchor, ay = anchor;
  const ImageLayout l = ComputeImageLayout(image, client, zoom, ax, ay);
  QPoint offset = l.ptOffset;
  const DrawRects r = PrepareDrawRects(client, l.sizeDisplay, image, l.dScale, offset, ax, ay);
  return {l.sizeDisplay, l.dScale, offset, r};
}

std::vector<std::string> ZoomEntries() {
  std::vector<std::string> entries;
  std::string list = ZOOM_LIST;
  for (size_t start = 0, nl; (nl = list.find('\n', start)) != std::string::npos; start = nl + 1)
    entries.push_back(list.substr(start, nl - start));
  return entries;
}

}  // namespace

TEST(ImageGeometry, ZoomTextReadsItsLeadingNumberLikeStrtod) {
  const std::pair<const char*, double> rows[] = {
      {"150%", 150}, {"  75%", 75},  {"+2e2%", 200}, {"-100", -100}, {"12.5%", 12.5},
      {"abc", 0},    {"", 0},        {"%50", 0},     {"3,5", 3},     {"1e", 1},
  };
  for (const auto& [text, number] : rows) EXPECT_DOUBLE_EQ(ParseZoomNumber(text), number) << text;
}

TEST(ImageGeometry, LayoutOfZoomTexts) {
  struct Row {
    QSize image, client;
    const char* zoom;
    QSize display;
    double scale;
  } rows[] = {
      {{4000, 3000}, {800, 600}, "X%", {800, 600}, 0.2},
      {{4000, 3000}, {800, 500}, "X%", {666, 500}, 1.0 / 6},
      {{100, 50}, {800, 600}, "X%", {800, 400}, 8.0},
      {{4000, 3000}, {800, 600}, "-100", {800, 600}, 0.2},
      {{4000, 3000}, {800, 600}, "-100%", {800, 600}, 0.2},
      {{101, 10}, {800, 600}, "150%", {151, 15}, 1.5},
      {{640, 480}, {800, 600}, "100%", {640, 480}, 1.0},
      {{640, 480}, {800, 600}, "abc", {640, 480}, 1.0},
      {{640, 480}, {800, 600}, "0%", {640, 480}, 1.0},
      {{640, 480}, {800, 600}, "10%", {64, 48}, 0.1},
      {{20, 10}, {800, 600}, "5000%", {1000, 500}, 50.0},
      {{300, 400}, {800, 600}, "X%", {450, 600}, 1.5},  // a 400 × 300 image after a quarter turn
      {{600, 600}, {300, 300}, "X%", {300, 300}, 0.5},  // equal ratios: the width decides
  };
  for (const Row& r : rows) {
    const Placed p = Place(r.image, r.client, r.zoom);
    EXPECT_EQ(p.display, r.display) << r.zoom << " " << r.image.width();
    EXPECT_NEAR(p.scale, r.scale, 1e-6) << r.zoom << " " << r.image.width();
  }
}

TEST(ImageGeometry, PlacementAfterLoadAndAfterATurn) {
  struct Row {
    const char* name;
    QSize image, client;
    const char* zoom;
    QPoint offset;
    int fitting;
  } rows[] = {
      {"small image enlarged, centred vertically", {100, 50}, {800, 600}, "X%", {0, 100}, 2},
      {"wide image: left edge at x = 0", {2000, 300}, {800, 600}, "100%", {0, 150}, 1},
      {"narrow image centred", {200, 100}, {800, 600}, "100%", {300, 250}, 2},
      {"large image: top-left corner", {2000, 1500}, {800, 600}, "100%", {0, 0}, 0},
      {"turned in fit mode", {300, 400}, {800, 600}, "X%", {175, 0}, 2},
  };
  for (const Row& r : rows) {
    const Placed p = Place(r.image, r.client, r.zoom);
    EXPECT_EQ(p.offset, r.offset) << r.name;
    EXPECT_EQ(p.rects.nFitting, r.fitting) << r.name;
  }
}

TEST(ImageGeometry, DrawRectsCoverOnlyTheVisiblePart) {
  // 100 × 100 image at 5000%: 5000 × 5000 shown in 500 × 400, panned by (1000, 2000).
  float ax = 0, ay = 0;
  QPoint offset(-1000, -2000);
  const DrawRects r = PrepareDrawRects({500, 400}, {5000, 5000}, {100, 100}, 50.0, offset, ax, ay);
  EXPECT_EQ(r.rcDst, QRectF(0, 0, 500, 400));
  EXPECT_EQ(r.rcSrc, QRectF(20, 40, 10, 8));
  EXPECT_FLOAT_EQ(ax, (500 + 2000) / 5000.0f * 0.5f);
  EXPECT_FLOAT_EQ(ay, (400 + 4000) / 5000.0f * 0.5f);
}

TEST(ImageGeometry, PanningIsClampedAndTheOvershootForgotten) {
  const QSize client(800, 600), display(1800, 1000), image(1800, 1000);
  float ax = 0, ay = 0;
  struct Row {
    QPoint dragTo;  // offset after a drag step
    QPoint shown;   // offset the draw normalises it to
  } rows[] = {
      {{300, 200}, {0, 0}},          // dragged right and down past the top-left corner
      {{-5000, -5000}, {-1000, -400}},  // dragged past the bottom-right corner
      {{-990, -390}, {-990, -390}},  // reversing from there moves at once
  };
  QPoint offset;
  for (const Row& r : rows) {
    offset = r.dragTo;
    PrepareDrawRects(client, display, image, 1.0, offset, ax, ay);
    EXPECT_EQ(offset, r.shown);
  }
  // An image that fits both ways stays centred whatever the drag did.
  offset = QPoint(-333, 999);
  const DrawRects r = PrepareDrawRects(client, {200, 100}, {200, 100}, 1.0, offset, ax, ay);
  EXPECT_EQ(offset, QPoint(300, 250));
  EXPECT_EQ(r.nFitting, 2);
  EXPECT_FLOAT_EQ(ax, 0.5f);
}

TEST(ImageGeometry, ShiftRightThirtyTimesReachesTheRightEdge) {
  const QSize client(800, 600), display(1800, 400), image(1800, 400);
  float ax = 0, ay = 0;
  QPoint offset(0, 100);
  for (int i = 0; i < 30; ++i) {
    offset += *ShiftPanStep(Qt::Key_Right, false);
    PrepareDrawRects(client, display, image, 1.0, offset, ax, ay);
  }
  EXPECT_EQ(offset.x() + display.width(), client.width());
}

TEST(ImageGeometry, ShiftKeySteps) {
  struct Row {
    int key;
    bool ctrl;
    std::optional<QPoint> step;
  } rows[] = {
      {Qt::Key_Left, false, QPoint(40, 0)},   {Qt::Key_Up, false, QPoint(0, 40)},
      {Qt::Key_Right, false, QPoint(-40, 0)}, {Qt::Key_Down, false, QPoint(0, -40)},
      {Qt::Key_A, false, QPoint(0, 0)},       {Qt::Key_Shift, false, std::nullopt},
      {Qt::Key_Left, true, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(ShiftPanStep(r.key, r.ctrl), r.step) << r.key;
}

TEST(ImageGeometry, ZoomCommandsMoveTheZoomBox) {
  const std::vector<std::string> entries = ZoomEntries();
  ASSERT_EQ(entries.size(), 17u);
  const int n = int(entries.size()), full = FindZoomEntry(entries, "100%"), fit = FindZoomEntry(entries, "X%");
  ASSERT_EQ(entries[size_t(full)], "100%");
  ASSERT_EQ(fit, 16);
  struct Row {
    const char* name;
    int id, current;
    bool typed;
    ZoomStep::Kind kind;
    std::string text;
    int index;
  } rows[] = {
      {"in at 5000% does nothing", ID_ZOOM_IN, 0, false, ZoomStep::Nothing, "", -1},
      {"out at 10% does nothing", ID_ZOOM_OUT, 15, false, ZoomStep::Nothing, "", -1},
      {"in from 100%", ID_ZOOM_IN, full, false, ZoomStep::SelectIndex, "", full - 1},
      {"out from 100%", ID_ZOOM_OUT, full, false, ZoomStep::SelectIndex, "", full + 1},
      {"in from X%", ID_ZOOM_IN, fit, false, ZoomStep::SelectText, "100%", -1},
      {"out from X%", ID_ZOOM_OUT, fit, false, ZoomStep::SelectText, "100%", -1},
      {"in from typed text", ID_ZOOM_IN, -1, true, ZoomStep::SelectText, "100%", -1},
      {"out from typed text", ID_ZOOM_OUT, -1, true, ZoomStep::SelectText, "100%", -1},
      {"fit", ID_ZOOM_FIT, 3, false, ZoomStep::SelectText, "X%", -1},
      {"full size", ID_ZOOM_FULL, 3, false, ZoomStep::SelectText, "100%", -1},
  };
  for (const Row& r : rows) {
    const std::string text = r.current >= 0 ? entries[size_t(r.current)] : "37%";
    const ZoomStep s = DecideZoomStep(r.id, r.current, n, r.typed, text);
    EXPECT_EQ(s.kind, r.kind) << r.name;
    EXPECT_EQ(s.text, r.text) << r.name;
    EXPECT_EQ(s.index, r.index) << r.name;
  }
}

TEST(ImageGeometry, SelectingAZoomEntryByText) {
  const std::vector<std::string> entries = ZoomEntries();
  EXPECT_EQ(FindZoomEntry(entries, "100%"), 11);
  EXPECT_EQ(FindZoomEntry(entries, "x%"), 16);
  EXPECT_EQ(FindZoomEntry(entries, "5000%"), 0);  // found after wrapping to the top
  EXPECT_EQ(FindZoomEntry(entries, "1000"), 4);
  EXPECT_EQ(FindZoomEntry(entries, "7"), 12);
  EXPECT_EQ(FindZoomEntry(entries, "99%"), -1);
  EXPECT_EQ(FindZoomEntry({}, "100%"), -1);
}

TEST(ImageGeometry, PrintsKeepTheirSizeUnlessThePageIsSmaller) {
  const struct {
    QSizeF picture, page;
    QRectF placed;
  } rows[] = {
      {{400, 300}, {1000, 1000}, {300, 350, 400, 300}},    // fits: as it is, centred
      {{2000, 1000}, {1000, 1000}, {0, 250, 1000, 500}},   // too wide: shrunk to the width
      {{1000, 4000}, {1000, 1000}, {375, 0, 250, 1000}},   // too tall: shrunk to the height
      {{1000, 1000}, {1000, 1000}, {0, 0, 1000, 1000}},
      {{0, 100}, {1000, 1000}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(PlacePrint(r.picture, r.page), r.placed) << r.picture.width();
}
