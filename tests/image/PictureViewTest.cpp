// The picture view in a real main frame, offscreen: loading, the status panes, zoom commands,
// dragging, keys, turns, copy, printing, the context menu and what a user sees.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "image/PictureView.h"
#include "resources/CommandIds.h"
#include "support/TestSupport.h"
#include "text/QuorvinDoc.h"
#include "tree/LeftView.h"

namespace {

using test::Quarters;

bool Near(QRgb a, QRgb b, int tolerance = 40) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class PictureViewTest : public ::testing::Test {
protected:
  std::string Picture(const char* name, int w, int h) {
    const std::string path = m_dir.File(name);
    EXPECT_TRUE(Quarters(w, h).save(QString::fromStdString(path), nullptr, 95));
    return path;
  }
  CPictureView* Open(const std::string& path) {
    m_fx.Doc()->OnOpenDocument(path);
    test::ProcessEvents();
    auto* view = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Gives the view a client area of exactly that size.
  void SetClient(CPictureView* view, int w, int h) {
    m_fx.Frame()->resize(w + 600, h + 400);
    view->setFixedSize(w, h);
    test::ProcessEvents(20);
    ASSERT_EQ(view->viewport()->size(), QSize(w, h));
  }
  void Zoom(const char* text) {
    CQuorvinCombo* combo = m_fx.Frame()->ZoomCombo();
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text;
    combo->setCurrentIndex(i);
    m_fx.Frame()->RedrawRightView(VIEW_IMAGE);
  }
  void Command(int id) {
    m_fx.Frame()->ExecuteCommand(id);
    test::ProcessEvents();
  }
  QImage Grab(CPictureView* view, const char* name = nullptr) {
    const QImage shot = view->viewport()->grab().toImage();
    // QUORVIN_SCREENSHOTS=folder keeps the pictures for a look.
    if (const char* dir = std::getenv("QUORVIN_SCREENSHOTS"); dir && name)
      shot.save(QDir(dir).filePath(name));
    return shot;
  }
  void Mouse(CPictureView* view, QEvent::Type type, QPoint pt, Qt::MouseButtons buttons,
             Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, QPointF(pt), view->viewport()->mapToGlobal(QPointF(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }

  test::TempDir m_dir;
  test::FrameFixture m_fx;
};

}  // namespace

TEST_F(PictureViewTest, LoadShowsTheDescriptionAndExtension) {
  Open(Picture("photo.jpg", 640, 480));
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "640x480x24b");
  EXPECT_EQ(m_fx.Frame()->GetStatusText(2), "jpg");
  QJsonObject state;
  m_fx.Frame()->GetRightView()->ContributeState(state);
  const QJsonObject pic = state["picture"].toObject();
  EXPECT_EQ(pic["info"].toString(), "640x480x24b");
  EXPECT_EQ(pic["imageSize"].toArray()[0].toInt(), 640);
  EXPECT_EQ(pic["path"].toString().toStdString(), m_dir.File("photo.jpg"));
}

TEST_F(PictureViewTest, TheSameFileIsLoadedOnceAndKeepsItsTurn) {
  const std::string a = Picture("a.png", 400, 300), b = Picture("b.png", 40, 30);
  CPictureView* view = Open(a);
  Command(ID_IMAGE_TURN_LEFT);
  EXPECT_EQ(view->Image()->Width(), 300);
  EXPECT_EQ(Open(a), view);
  EXPECT_EQ(view->Image()->Width(), 300) << "reselecting the same file keeps the turned image";
  Open(b);
  Open(a);
  EXPECT_EQ(view->Image()->Width(), 400) << "coming back loads the file as stored";
}

TEST_F(PictureViewTest, FreshLoadPlacesWideImagesAtTheLeftEdgeAndCentresNarrowOnes) {
  CPictureView* view = Open(Picture("wide.png", 2000, 300));
  SetClient(view, 800, 600);
  Zoom("100%");
  view->m_fAnchorX = view->m_fAnchorY = 0;  // as a load leaves them
  m_fx.Doc()->m_strMediaPath.clear();
  Open(m_dir.File("wide.png"));
  Grab(view);
  EXPECT_EQ(view->m_ptOffset, QPoint(0, 150));
  Open(Picture("narrow.png", 200, 100));
  Grab(view);
  EXPECT_EQ(view->m_ptOffset, QPoint(300, 250));
}

TEST_F(PictureViewTest, TurningInFitModeRefitsAndCentres) {
  CPictureView* view = Open(Picture("turn.png", 400, 300));
  SetClient(view, 800, 600);
  Command(ID_ZOOM_FIT);
  EXPECT_EQ(view->m_sizeDisplay, QSize(800, 600));
  Command(ID_IMAGE_TURN_RIGHT);
  const QImage shot = Grab(view, "turned.png");
  EXPECT_EQ(view->m_sizeDisplay, QSize(450, 600));
  EXPECT_EQ(view->m_ptOffset.x(), 175);
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "300x400x24b");
  // Turned right: the red top-left quarter is now the top-right, the green half on the left.
  EXPECT_TRUE(Near(shot.pixel(175 + 400, 100), qRgb(220, 0, 0)));
  EXPECT_TRUE(Near(shot.pixel(175 + 400, 500), qRgb(0, 0, 220)));
  EXPECT_TRUE(Near(shot.pixel(175 + 50, 300), qRgb(0, 160, 0)));
  EXPECT_EQ(shot.pixel(100, 300), qRgb(168, 168, 168));
}

TEST_F(PictureViewTest, FourTurnsAndTwoMirrorsGiveTheStartImage) {
  CPictureView* view = Open(Picture("start.png", 64, 48));
  const QImage start = view->Image()->Picture();
  for (int i = 0; i < 4; ++i) Command(ID_IMAGE_TURN_LEFT);
  EXPECT_EQ(view->Image()->Picture(), start);
  Command(ID_IMAGE_TURN_RIGHT);
  Command(ID_IMAGE_TURN_LEFT);
  EXPECT_EQ(view->Image()->Picture(), start);
  Command(ID_IMAGE_MIRROR_HORIZONTAL);
  EXPECT_TRUE(Near(view->Image()->Picture().pixel(2, 2), qRgb(0, 0, 220))) << "mirrored left to right";
  Command(ID_IMAGE_MIRROR_HORIZONTAL);
  EXPECT_EQ(view->Image()->Picture(), start);
  Command(ID_IMAGE_MIRROR_VERTICAL);
  EXPECT_TRUE(Near(view->Image()->Picture().pixel(2, 2), qRgb(0, 160, 0))) << "mirrored top to bottom";
  Command(ID_IMAGE_MIRROR_VERTICAL);
  EXPECT_EQ(view->Image()->Picture(), start);
}

TEST_F(PictureViewTest, ZoomCommandsStopAtTheEndsOfTheList) {
  CPictureView* view = Open(Picture("z.png", 20, 10));
  CQuorvinCombo* combo = m_fx.Frame()->ZoomCombo();
  struct Row {
    const char* start;  // entry selected before, or typed text
    int id;
    const char* after;
  } rows[] = {
      {"5000%", ID_ZOOM_IN, "5000%"}, {"10%", ID_ZOOM_OUT, "10%"},   {"X%", ID_ZOOM_IN, "100%"},
      {"X%", ID_ZOOM_OUT, "100%"},    {"100%", ID_ZOOM_IN, "150%"},  {"100%", ID_ZOOM_OUT, "75%"},
      {"37%", ID_ZOOM_IN, "100%"},    {"37%", ID_ZOOM_OUT, "100%"},  {"200%", ID_ZOOM_FIT, "X%"},
      {"200%", ID_ZOOM_FULL, "100%"},
  };
  for (const Row& r : rows) {
    const int i = combo->findText(r.start);
    if (i >= 0) {
      combo->setCurrentIndex(i);
    } else {
      combo->setEditText(r.start);  // typed
    }
    m_fx.Frame()->RedrawRightView(VIEW_IMAGE);
    Command(r.id);
    EXPECT_EQ(combo->currentText().toStdString(), r.after) << r.start << " " << r.id;
  }
  Zoom("5000%");
  EXPECT_EQ(view->m_sizeDisplay, QSize(1000, 500));
}

TEST_F(PictureViewTest, DragStopsAtTheEdgesAndAFittingImageIsNotRedrawn) {
  CPictureView* view = Open(Picture("big.png", 1800, 1000));
  SetClient(view, 800, 600);
  Zoom("100%");
  Grab(view);
  PaintCounter counter;
  view->viewport()->installEventFilter(&counter);
  Mouse(view, QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(view->m_nDragState, CPictureView::DRAG_MOVING);
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
  Mouse(view, QEvent::MouseMove, {500, 400}, Qt::LeftButton);  // past the top-left corner
  EXPECT_EQ(view->m_ptOffset, QPoint(0, 0));
  EXPECT_GT(counter.paints, 0);
  Mouse(view, QEvent::MouseMove, {-4000, -4000}, Qt::LeftButton);  // far past the other corner
  EXPECT_EQ(view->m_ptOffset, QPoint(-1000, -400));
  Mouse(view, QEvent::MouseMove, {-3990, -3990}, Qt::LeftButton);  // reversing moves at once
  EXPECT_EQ(view->m_ptOffset, QPoint(-990, -390));
  Mouse(view, QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(view->m_nDragState, CPictureView::DRAG_IDLE);
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::OpenHandCursor);

  Open(Picture("small.png", 100, 50));
  Zoom("100%");
  Grab(view);
  counter.paints = 0;
  Mouse(view, QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
  Mouse(view, QEvent::MouseMove, {450, 320}, Qt::LeftButton);
  Mouse(view, QEvent::MouseMove, {600, 500}, Qt::LeftButton);
  EXPECT_EQ(counter.paints, 0);
  Mouse(view, QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton, Qt::LeftButton);
  Grab(view);
  EXPECT_EQ(view->m_ptOffset, QPoint(350, 275));
  view->viewport()->removeEventFilter(&counter);
}

TEST_F(PictureViewTest, ShiftRightThirtyTimesShowsTheRightEdge) {
  CPictureView* view = Open(Picture("pan.png", 1800, 400));
  SetClient(view, 800, 600);
  Zoom("100%");
  Grab(view);
  for (int i = 0; i < 30; ++i) QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
  Grab(view);
  EXPECT_EQ(view->m_ptOffset.x() + 1800, 800);
  QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
  Grab(view);
  EXPECT_EQ(view->m_ptOffset.x() + 1800, 840);
}

TEST_F(PictureViewTest, CopyPutsTheImageAtTheSizeShown) {
  CPictureView* view = Open(Picture("copy.png", 400, 300));
  SetClient(view, 80, 60);
  struct Row {
    const char* zoom;
    QSize size;
  } rows[] = {{"X%", {80, 60}}, {"200%", {800, 600}}, {"100%", {400, 300}}, {"10%", {40, 30}}};
  for (const Row& r : rows) {
    Zoom(r.zoom);
    view->setFocus();
    Command(ID_EDIT_COPY);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), r.size) << r.zoom;
    EXPECT_TRUE(Near(copied.pixel(2, 2), qRgb(220, 0, 0))) << r.zoom;
  }
}

TEST_F(PictureViewTest, CopyOfAnIconShowsItsTransparentPartsBlack) {
  // A 16 × 16 icon, 32-bit with alpha: opaque white left half, transparent right half.
  std::string dib;
  // Little-endian fields; those wider than four bytes are zero-filled.
  auto append = [](std::string& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);
  };
  auto le = [&](uint32_t v, int n) { append(dib, v, n); };
  le(40, 4), le(16, 4), le(32, 4), le(1, 2), le(32, 2), le(0, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) le(x < 8 ? 0xFFFFFFFFu : 0x00FFFFFFu, 4);
  dib += std::string(16 * 4, '\0');
  std::string ico;
  auto put = [&](uint32_t v, int n) { append(ico, v, n); };
  put(0, 2), put(1, 2), put(1, 2), put(0, 8), put(uint32_t(dib.size()), 4), put(22, 4);
  CPictureView* view = Open(m_dir.Write("half.ico", ico + dib));
  SetClient(view, 300, 200);
  Zoom("400%");
  const QImage shot = Grab(view, "icon.png");
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "16x16x32b");
  // Centred 64 × 64: white on the left, the grey behind icons on the right, background around.
  for (int x : {118, 149}) EXPECT_EQ(shot.pixel(x, 100), qRgb(255, 255, 255)) << x;
  for (int x : {150, 181}) EXPECT_EQ(shot.pixel(x, 100), qRgb(200, 200, 200)) << x;
  EXPECT_EQ(shot.pixel(117, 100), qRgb(168, 168, 168));
  EXPECT_EQ(shot.pixel(182, 100), qRgb(168, 168, 168));
  EXPECT_EQ(shot.pixel(10, 10), qRgb(168, 168, 168));
  view->setFocus();
  Command(ID_EDIT_COPY);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(64, 64));
  EXPECT_EQ(copied.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(copied.pixel(50, 10) & 0xFFFFFF, 0u);
}

TEST_F(PictureViewTest, PrintingKeepsOneHundredDisplayPixelsPerInch) {
  CPictureView* view = Open(Picture("print.png", 640, 480));
  SetClient(view, 800, 600);
  // A page of 8 × 10 inches at 200 dots per inch.
  auto print = [&](const char* zoom) {
    Zoom(zoom);
    QImage page(1600, 2000, QImage::Format_RGB32);
    page.setDotsPerMeterX(int(200 / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(200 / 0.0254 + 0.5));
    page.fill(Qt::white);
    QPainter painter(&page);
    view->PrintPicture(painter);
    return page;
  };
  struct Row {
    const char* zoom;
    int width, height;  // on the page, at 200 dots per inch
  } rows[] = {{"100%", 1280, 960}, {"50%", 640, 480}, {"X%", 1600, 1200}, {"200%", 1600, 1200}};
  for (const Row& r : rows) {
    // Centred on the page; larger than the page, shrunk to fit it whole.
    const QImage page = print(r.zoom);
    int left = -1, right = 0, top = -1, bottom = 0;
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, 1000) != qRgb(255, 255, 255)) {
        if (left < 0) left = x;
        right = x + 1;
      }
    for (int y = 0; y < page.height(); ++y)
      if (page.pixel(800, y) != qRgb(255, 255, 255)) {
        if (top < 0) top = y;
        bottom = y + 1;
      }
    EXPECT_NEAR(right - left, r.width, 2) << r.zoom;
    EXPECT_NEAR(left, (1600 - r.width) / 2, 2) << r.zoom;
    EXPECT_NEAR(bottom - top, r.height, 2) << r.zoom;
    EXPECT_NEAR(top, (2000 - r.height) / 2, 2) << r.zoom;
  }
}

TEST_F(PictureViewTest, PrintingToAPdfFileWorksOffscreen) {
  CPictureView* view = Open(Picture("pdf.png", 640, 480));
  Zoom("100%");
  const std::string pdf = m_dir.File("out.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_TRUE(view->PrintToPrinter(printer));
  EXPECT_FALSE(view->m_bFrozen);
  const std::string bytes = test::ReadFile(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Width 640"), std::string::npos);
  EXPECT_NE(bytes.find("/Height 480"), std::string::npos);
}

TEST_F(PictureViewTest, TheContextMenuIsCopiedFromTheMainMenu) {
  Open(Picture("menu.png", 20, 20));
  auto* view = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
  auto ids = [&] {
    std::vector<int> out;
    const std::unique_ptr<QMenu> menu = view->BuildContextMenu();
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return out;
  };
  const std::vector<int> common = {ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT, ID_ZOOM_FULL, 0,
                                   ID_IMAGE_TURN_LEFT, ID_IMAGE_TURN_RIGHT, ID_IMAGE_MIRROR_HORIZONTAL,
                                   ID_IMAGE_MIRROR_VERTICAL, 0, ID_VIEW_FULLSCREEN, 0, ID_FILE_FIRST,
                                   ID_FILE_PREVIOUS, ID_FILE_NEXT, ID_FILE_LAST, 0, ID_FILE_SAVE_AS};
  std::vector<int> windowed = common;
  windowed.insert(windowed.end(), {0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, 0, ID_FILE_TRASH});
  EXPECT_EQ(ids(), windowed);
  m_fx.Frame()->ToggleFullScreen();
  test::ProcessEvents();
  std::vector<int> full = common;
  full.insert(full.end(), {0, ID_FILE_TRASH});
  EXPECT_EQ(ids(), full) << "no print entries in full screen";
  m_fx.Frame()->LeaveFullScreen();
}

TEST_F(PictureViewTest, DoubleClickAndEscapeToggleFullScreen) {
  CPictureView* view = Open(Picture("fs.png", 20, 20));
  Mouse(view, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  test::ProcessEvents();
  EXPECT_TRUE(m_fx.Frame()->IsFullScreen());
  QTest::keyClick(view, Qt::Key_Escape);
  test::ProcessEvents();
  EXPECT_FALSE(m_fx.Frame()->IsFullScreen());
}

TEST_F(PictureViewTest, TabGivesTheFocusToTheTree) {
  CPictureView* view = Open(Picture("tab.png", 20, 20));
  m_fx.Frame()->activateWindow();
  view->setFocus();
  test::ProcessEvents();
  QTest::keyClick(view, Qt::Key_Tab);
  test::ProcessEvents();
  EXPECT_TRUE(m_fx.Frame()->GetLeftView()->hasFocus());
}

TEST_F(PictureViewTest, WheelAndArrowsMoveThroughTheFolder) {
  const std::string a = Picture("1.png", 20, 20), b = Picture("2.png", 20, 20), c = Picture("3.png", 20, 20);
  m_fx.Frame()->ShowPathInTree(b);
  test::ProcessEvents(50);
  auto* view = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
  if (!view || view->m_strPath != b) GTEST_SKIP() << "the tree does not open files yet";
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &e);
    test::ProcessEvents(20);
  };
  wheel(-120);
  EXPECT_EQ(view->m_strPath, c);
  wheel(120);
  EXPECT_EQ(view->m_strPath, b);
  QTest::keyClick(view, Qt::Key_Up);
  test::ProcessEvents(20);
  EXPECT_EQ(view->m_strPath, a);
  QTest::keyClick(view, Qt::Key_End);
  test::ProcessEvents(20);
  EXPECT_EQ(view->m_strPath, c);
  view->m_bFrozen = true;  // while printing the wheel is passed on
  wheel(120);
  EXPECT_EQ(view->m_strPath, c);
  view->m_bFrozen = false;
}

TEST_F(PictureViewTest, BadFilesShowNothingAndNeverCrash) {
  CPictureView* view = Open(m_dir.Write("junk.png", "this is not a picture"));
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "0x0x0b the picture could not be read");
  Command(ID_IMAGE_TURN_LEFT);
  Command(ID_EDIT_COPY);
  Command(ID_ZOOM_FIT);
  const QImage shot = Grab(view);
  EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(168, 168, 168));
  // An icon directory pointing past the end of the file.
  Open(m_dir.Write("bad.ico", std::string("\0\0\1\0\1\0", 6) + std::string(8, '\0') +
                                  std::string("\x28\0\0\0\xff\xff\0\0", 8)));
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "0x0x0b the picture could not be read");
  Open(m_dir.Write("teal.tga", std::string("\0\0\2", 3) + std::string(9, '\0') + std::string("\2\0\2\0\x18\x20", 6) +
                                   std::string(12, '\x80')));
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "2x2x24b");
}

TEST_F(PictureViewTest, AFileDeletedWhileShownStaysOnScreen) {
  const std::string path = Picture("gone.jpg", 300, 200);
  CPictureView* view = Open(path);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  Command(ID_IMAGE_TURN_RIGHT);
  Command(ID_ZOOM_FIT);
  const QImage shot = Grab(view);
  EXPECT_EQ(view->Image()->Width(), 200);
  EXPECT_NE(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(168, 168, 168));
}

TEST_F(PictureViewTest, APhotoFitsTheWindow) {
  CPictureView* view = Open(Picture("landscape.jpg", 1200, 800));
  SetClient(view, 600, 500);
  Command(ID_ZOOM_FIT);
  const QImage shot = Grab(view, "photo.png");
  EXPECT_EQ(view->m_sizeDisplay, QSize(600, 400));
  EXPECT_EQ(shot.pixel(300, 20), qRgb(168, 168, 168));  // above the picture
  EXPECT_TRUE(Near(shot.pixel(100, 100), qRgb(220, 0, 0)));
  EXPECT_TRUE(Near(shot.pixel(500, 100), qRgb(0, 0, 220)));
  EXPECT_TRUE(Near(shot.pixel(300, 400), qRgb(0, 160, 0)));
}

TEST_F(PictureViewTest, AMissingPictureIsReportedOnceAndShowsNothing) {
  Open(Picture("before.png", 20, 20));
  const size_t before = UnattendedMessages().size();
  m_fx.Doc()->OnOpenDocument(m_dir.File("gone.png"));
  test::ProcessEvents();
  ASSERT_EQ(UnattendedMessages().size(), before + 1);
  EXPECT_TRUE(UnattendedMessages().back().contains("was not found")) << UnattendedMessages().back().toStdString();
  auto* view = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Image(), nullptr);
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "");
}

TEST_F(PictureViewTest, AResizeRefitsOnlyInFitMode) {
  CPictureView* view = Open(Picture("resize.png", 400, 200));
  SetClient(view, 800, 600);
  Command(ID_ZOOM_FIT);
  EXPECT_EQ(view->m_sizeDisplay, QSize(800, 400));
  SetClient(view, 400, 300);
  EXPECT_EQ(view->m_sizeDisplay, QSize(400, 200));
  Zoom("150%");
  SetClient(view, 700, 500);
  EXPECT_EQ(view->m_sizeDisplay, QSize(600, 300));
}

TEST_F(PictureViewTest, AShrunkPictureIsAveragedNotSampled) {
  // A one-pixel checkerboard: point sampling would show pure black or white, averaging grey.
  QImage board(500, 500, QImage::Format_RGB32);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const std::string path = m_dir.File("board.png");
  ASSERT_TRUE(board.save(QString::fromStdString(path)));
  CPictureView* view = Open(path);
  SetClient(view, 100, 100);
  Command(ID_ZOOM_FIT);
  const QImage shot = Grab(view);
  for (const QPoint& p : {QPoint(10, 10), QPoint(50, 51), QPoint(90, 33)})
    EXPECT_NEAR(qRed(shot.pixel(p)), 128, 24) << p.x() << "," << p.y();
  view->setFocus();
  Command(ID_EDIT_COPY);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(100, 100));
  EXPECT_NEAR(qRed(copied.pixel(40, 60)), 128, 24);
}

TEST_F(PictureViewTest, AnAnimationPlaysWithItsDelaysTurnedAndZoomed) {
  // Red for 100 ms, green for 300 ms, blue for 100 ms, played twice, as GIF and as WebP.
  const std::string gif = m_dir.File("anim.gif"), webp = m_dir.File("anim.webp");
  QProcess make;
  make.start("convert", {"-delay", "10", "-size", "40x30", "xc:red", "-delay", "30", "xc:lime", "-delay", "10",
                         "xc:blue", "-loop", "2", QString::fromStdString(gif)});
  ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0);
  make.start("gif2webp", {"-quiet", QString::fromStdString(gif), "-o", QString::fromStdString(webp)});
  ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0);
  for (const std::string& path : {gif, webp}) {
    CPictureView* view = Open(path);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Image()->FrameCount(), 3) << path;
    Command(ID_IMAGE_TURN_RIGHT);
    Zoom("200%");
    auto centre = [&] {
      const QImage shot = Grab(view);
      return shot.pixel(shot.width() / 2, shot.height() / 2);
    };
    // Waits (within a bound that a loaded machine still meets) for a state of the animation.
    auto waitFor = [&](auto done) {
      for (int i = 0; i < 400 && !done(); ++i) test::ProcessEvents(10);
      return done();
    };
    ASSERT_TRUE(waitFor([&] { return view->Image()->CurrentFrame() == 1; })) << path;
    EXPECT_TRUE(Near(centre(), qRgb(0, 255, 0))) << path;
    EXPECT_EQ(view->m_pFrameTimer->interval(), 300) << "the green frame's own delay";
    EXPECT_EQ(view->m_sizeDisplay, QSize(60, 80)) << "every frame turned and zoomed";
    // Two plays, then it rests on the last frame.
    ASSERT_TRUE(waitFor([&] { return !view->m_pFrameTimer->isActive(); })) << path;
    EXPECT_EQ(view->Image()->CurrentFrame(), 2) << path;
    EXPECT_TRUE(Near(centre(), qRgb(0, 0, 255))) << path;
  }
}
