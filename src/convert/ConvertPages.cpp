#include "convert/ConvertPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/Settings.h"
#include "convert/BatchConversion.h"
#include "dialogs/FolderBrowse.h"
#include "dialogs/ModalRun.h"
#include "frame/BarImages.h"
#include "platform/codepage/CodePage.h"
#include "resources/Strings.h"

namespace {

// The pages are written in Japanese; the English set has its own words for every text.
QString U(const char* japanese) { return DialogString(japanese); }

constexpr int FIELD_MIN = 1, FIELD_MAX = 9999, SPIN_MAX = 10000;

int EditInt(const QLineEdit* edit) {
  int v = 0;
  return ParseDialogInt(edit->text(), v) ? v : 0;
}

void SetEditInt(QLineEdit* edit, int value) { edit->setText(QString::number(value)); }

// The offending field gets the focus with the caret at its start.
void FocusField(QLineEdit* edit) {
  edit->setFocus();
  edit->setCursorPosition(0);
}

QLineEdit* DigitsEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  return e;
}

}  // namespace

bool ParseDialogInt(const QString& text, int& value) {
  const std::string s = text.toStdString();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  const size_t digits = j;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  if (j == digits) return false;
  const std::string number = s.substr(i, j - i);
  while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
  if (j != s.size()) return false;
  errno = 0;
  const long long v = std::strtoll(number.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

QRect FitPreviewRect(const QRect& area, QSize preview) {
  if (preview.isEmpty() || area.isEmpty()) return {};
  const int aw = area.width(), ah = area.height(), pw = preview.width(), ph = preview.height();
  if (double(aw) / ah <= double(pw) / ph) {
    const int h = int(qint64(aw) * ph / pw);
    return QRect(area.left(), area.top() + (ah - h) / 2, aw, h);
  }
  const int w = int(qint64(ah) * pw / ph);
  return QRect(area.left() + (aw - w) / 2, area.top(), w, ah);
}

// ---------------------------------------------------------------- sheet

CPropertyPage::CPropertyPage(const QString& caption) : m_strCaption(caption) {}

CPropertySheet::CPropertySheet(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  setWindowIcon(ApplicationIcon());
  auto* layout = new QVBoxLayout(this);
  m_wndTabs = new QTabWidget(this);
  // Every page's caption in full: the sheet is as wide as its tabs.
  m_wndTabs->setUsesScrollButtons(false);
  m_wndTabs->setElideMode(Qt::ElideNone);
  layout->addWidget(m_wndTabs);
  auto* buttons = new QDialogButtonBox(this);
  m_wndOk = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  m_wndCancel = buttons->addButton(U("キャンセル"), QDialogButtonBox::RejectRole);
  m_wndOk->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
  connect(m_wndTabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  m_pages.push_back(page);
  m_wndTabs->addTab(page, page->Caption());
}

int CPropertySheet::DoModal() { return ExecModal(*this); }

CPropertyPage* CPropertySheet::ActivePage() const {
  return m_nActive < int(m_pages.size()) ? m_pages[size_t(m_nActive)] : nullptr;
}

void CPropertySheet::InitPage(int index) {
  if (index < 0 || index >= int(m_pages.size())) return;
  CPropertyPage* page = m_pages[size_t(index)];
  if (page->m_bInitialized) return;
  page->m_bInitialized = true;
  page->OnInitDialog();
}

void CPropertySheet::showEvent(QShowEvent* e) {
  InitPage(m_wndTabs->currentIndex());
  m_nActive = m_wndTabs->currentIndex();
  QDialog::showEvent(e);
}

void CPropertySheet::OnTabChanged(int index) {
  if (m_bReverting) return;
  CPropertyPage* leaving = ActivePage();
  if (leaving && leaving->m_bInitialized && !leaving->OnKillActive()) {
    m_bReverting = true;
    m_wndTabs->setCurrentIndex(m_nActive);
    m_bReverting = false;
    return;
  }
  m_nActive = index;
  InitPage(index);
}

void CPropertySheet::accept() {
  if (CPropertyPage* page = ActivePage(); page && page->m_bInitialized && !page->OnKillActive()) return;
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->m_bInitialized && !m_pages[i]->OnValidate()) {
      m_wndTabs->setCurrentIndex(int(i));
      return;
    }
  for (CPropertyPage* page : m_pages)
    if (page->m_bInitialized) page->OnOK();
  QDialog::accept();
}

// ---------------------------------------------------------------- up-down

CUpDown::CUpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_pBuddy(buddy) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_wndUp = new QToolButton(this);
  m_wndUp->setArrowType(Qt::UpArrow);
  m_wndDown = new QToolButton(this);
  m_wndDown->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {m_wndUp, m_wndDown}) {
    b->setAutoRepeat(true);
    b->setFixedSize(16, 11);
    layout->addWidget(b);
  }
  connect(m_wndUp, &QToolButton::clicked, this, [this] { Step(1); });
  connect(m_wndDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::Step(int delta) {
  int v = EditInt(m_pBuddy);
  v = std::clamp(v + delta, m_nLower, m_nUpper);
  SetEditInt(m_pBuddy, v);
}

// ---------------------------------------------------------------- folders

CPageSelectFolder::CPageSelectFolder() : CPropertyPage(U("フォルダ選択")) {
  auto* grid = new QGridLayout;
  m_wndSourceLabel = new QLabel(U("変換元："), this);
  m_wndSource = new QLineEdit(this);
  m_wndChooseSource = new QPushButton(U("選択"), this);
  m_wndDestLabel = new QLabel(U("変換先："), this);
  m_wndDest = new QLineEdit(this);
  m_wndChooseDest = new QPushButton(U("選択"), this);
  grid->addWidget(m_wndSourceLabel, 0, 0);
  grid->addWidget(m_wndSource, 0, 1);
  grid->addWidget(m_wndChooseSource, 0, 2);
  grid->addWidget(m_wndDestLabel, 1, 0);
  grid->addWidget(m_wndDest, 1, 1);
  grid->addWidget(m_wndChooseDest, 1, 2);
  m_wndSubfolders = new QCheckBox(U("サブフォルダを含む"), this);
  grid->addWidget(m_wndSubfolders, 2, 1);
  m_wndReplace = new QCheckBox(U("既存のファイルを置き換える"), this);
  m_wndReplace->setObjectName("ReplaceExisting");
  grid->addWidget(m_wndReplace, 3, 1);
  auto* folders = new QGroupBox(this);
  folders->setLayout(grid);

  auto* format = new QGroupBox(U("ファイルのフォーマット"), this);
  auto* row = new QHBoxLayout(format);
  m_wndKeep = new QRadioButton(U("変更しない"), format);
  m_wndChange = new QRadioButton(U("変更する"), format);
  m_wndFormat = new QComboBox(format);
  row->addWidget(m_wndKeep);
  row->addWidget(m_wndChange);
  row->addWidget(m_wndFormat, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folders);
  layout->addWidget(format);
  layout->addStretch();

  connect(m_wndChooseSource, &QPushButton::clicked, this, [this] { Choose(m_wndSource, m_wndSourceLabel); });
  connect(m_wndChooseDest, &QPushButton::clicked, this, [this] { Choose(m_wndDest, m_wndDestLabel); });
  connect(m_wndSource, &QLineEdit::textChanged, this,
          [this](const QString& t) { m_strSource = QFile::encodeName(t).toStdString(); });
  connect(m_wndDest, &QLineEdit::textChanged, this,
          [this](const QString& t) { m_strDest = QFile::encodeName(t).toStdString(); });
  connect(m_wndSubfolders, &QCheckBox::clicked, this, [this](bool on) { m_bSubfolders = on; });
  connect(m_wndReplace, &QCheckBox::clicked, this, [this](bool on) { m_bReplace = on; });
  connect(m_wndKeep, &QRadioButton::clicked, this, &CPageSelectFolder::OnKeep);
  connect(m_wndChange, &QRadioButton::clicked, this, &CPageSelectFolder::OnChange);
  connect(m_wndFormat, &QComboBox::currentIndexChanged, this, [this] { m_strTargetExt = SelectedExt(); });
}

void CPageSelectFolder::OnInitDialog() {
  const std::string source = m_strSource, dest = m_strDest;
  m_wndSource->setText(QFile::decodeName(source.c_str()));
  m_wndDest->setText(QFile::decodeName(dest.c_str()));
  m_strSource = source;  // kept byte for byte, whatever the display made of them
  m_strDest = dest;
  m_wndSubfolders->setChecked(m_bSubfolders);
  m_wndReplace->setChecked(m_bReplace);
  const bool keep = m_strTargetExt.empty();
  const std::vector<std::string> parts = SplitString(BuildDialogFilter(FT_IMAGE, FTF_WRITABLE), '|');
  m_arrExt.clear();
  {
    const QSignalBlocker block(m_wndFormat);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
      m_wndFormat->addItem(CodePage::ToQString(parts[i]));
      const std::string pattern = parts[i + 1].substr(0, parts[i + 1].find(';'));
      m_arrExt.push_back(pattern.size() > 2 ? pattern.substr(2) : std::string());
    }
    m_wndFormat->setCurrentIndex(0);
  }
  m_wndFormat->setMaxVisibleItems(std::max(1, 500 / std::max(1, m_wndFormat->fontMetrics().height() + 4)));
  if (keep) OnKeep();
  else OnChange();
}

bool CPageSelectFolder::OnValidate() {
  // A folder named without its full path would depend on where the program was started.
  const bool bJapanese = ConvertTextsJapanese();
  const struct {
    QLineEdit* edit;
    const std::string& path;
    int message;
  } fields[] = {
      {m_wndSource, m_strSource, IDS_SOURCE_NOT_FULL_PATH},
      {m_wndDest, m_strDest, IDS_DEST_NOT_FULL_PATH},
  };
  for (const auto& f : fields) {
    if (!f.path.empty() && f.path.front() == '/') continue;
    AfxMessageBox(LoadResQString(f.message, bJapanese), QMessageBox::Warning);
    FocusField(f.edit);
    return false;
  }
  return true;
}

std::string CPageSelectFolder::SelectedExt() const {
  const int i = m_wndFormat->currentIndex();
  return i >= 0 && i < int(m_arrExt.size()) ? m_arrExt[size_t(i)] : std::string();
}

void CPageSelectFolder::OnKeep() {
  m_wndKeep->setChecked(true);
  m_wndChange->setChecked(false);
  m_wndFormat->setEnabled(false);
  m_strTargetExt.clear();
}

void CPageSelectFolder::OnChange() {
  m_wndKeep->setChecked(false);
  m_wndChange->setChecked(true);
  m_wndFormat->setEnabled(true);
  m_strTargetExt = SelectedExt();
}

void CPageSelectFolder::Choose(QLineEdit* edit, QLabel* label) {
  const std::string chosen =
      PickFolder(QFile::encodeName(edit->text()).toStdString(), CodePage::FromQString(label->text()));
  if (!chosen.empty()) edit->setText(QFile::decodeName(chosen.c_str()));
}

// ---------------------------------------------------------------- size

CPagePicSize::CPagePicSize() : CPropertyPage(U("サイズ")) {
  auto* box = new QGroupBox(this);
  auto* grid = new QGridLayout(box);
  m_wndByPercent = new QRadioButton(U("倍率"), box);
  m_wndPercent = DigitsEdit(box);
  m_wndPercentSpin = new CUpDown(m_wndPercent, box);
  m_wndBySize = new QRadioButton(U("サイズ"), box);
  m_wndWidth = DigitsEdit(box);
  m_wndWidthSpin = new CUpDown(m_wndWidth, box);
  m_wndHeight = DigitsEdit(box);
  m_wndHeightSpin = new CUpDown(m_wndHeight, box);
  m_wndKeepRatio = new QCheckBox(U("縦横比を固定する"), box);
  grid->addWidget(m_wndByPercent, 0, 0);
  grid->addWidget(m_wndPercent, 0, 2);
  grid->addWidget(m_wndPercentSpin, 0, 3);
  grid->addWidget(new QLabel("%", box), 0, 4);
  grid->addWidget(m_wndBySize, 1, 0);
  grid->addWidget(new QLabel(U("幅："), box), 1, 1);
  grid->addWidget(m_wndWidth, 1, 2);
  grid->addWidget(m_wndWidthSpin, 1, 3);
  grid->addWidget(new QLabel(U("高さ："), box), 2, 1);
  grid->addWidget(m_wndHeight, 2, 2);
  grid->addWidget(m_wndHeightSpin, 2, 3);
  grid->addWidget(m_wndKeepRatio, 3, 1, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addStretch();

  connect(m_wndByPercent, &QRadioButton::clicked, this, [this] { ApplyMode(false); });
  connect(m_wndBySize, &QRadioButton::clicked, this, [this] { ApplyMode(true); });
  connect(m_wndPercent, &QLineEdit::textChanged, this, &CPagePicSize::OnPercentChanged);
  connect(m_wndWidth, &QLineEdit::textChanged, this, [this] { OnSizeChanged(m_wndWidth, m_wndHeight, true); });
  connect(m_wndHeight, &QLineEdit::textChanged, this, [this] { OnSizeChanged(m_wndHeight, m_wndWidth, false); });
  connect(m_wndKeepRatio, &QCheckBox::clicked, this, [this](bool on) { m_bKeepRatio = on ? 1 : 0; });
}

void CPagePicSize::OnInitDialog() {
  // The fields as they start, before any field writes another.
  m_bUpdating = true;
  SetEditInt(m_wndPercent, m_nPercent);
  SetEditInt(m_wndWidth, m_nWidth);
  SetEditInt(m_wndHeight, m_nHeight);
  m_bUpdating = false;
  m_wndKeepRatio->setChecked(m_bKeepRatio == 1);
  for (CUpDown* spin : {m_wndPercentSpin, m_wndWidthSpin, m_wndHeightSpin}) spin->SetRange(FIELD_MIN, SPIN_MAX);
  ApplyMode(m_bBySize);
}

void CPagePicSize::ApplyMode(bool bBySize) {
  m_bBySize = bBySize;
  m_wndBySize->setChecked(bBySize);
  m_wndByPercent->setChecked(!bBySize);
  m_wndPercent->setEnabled(!bBySize);
  m_wndPercentSpin->setEnabled(!bBySize);
  for (QWidget* w : std::initializer_list<QWidget*>{m_wndWidth, m_wndHeight, m_wndWidthSpin, m_wndHeightSpin,
                                                    m_wndKeepRatio})
    w->setEnabled(bBySize);
}

void CPagePicSize::OnPercentChanged() {
  if (m_bUpdating) return;
  const int v = EditInt(m_wndPercent);
  if (v > FIELD_MAX) SetEditInt(m_wndPercent, FIELD_MAX);
  else if (v == 0) SetEditInt(m_wndPercent, FIELD_MIN);
}

void CPagePicSize::OnSizeChanged(QLineEdit* changed, QLineEdit* other, bool bWidth) {
  if (m_bUpdating) return;
  const int v = EditInt(changed);
  if (v > FIELD_MAX) return SetEditInt(changed, FIELD_MAX);  // comes back here with the clamped value
  if (v == 0) return SetEditInt(changed, FIELD_MIN);
  if (m_bKeepRatio != 1) return;
  m_bUpdating = true;
  SetEditInt(other, bWidth ? int(v / m_dRatio) : int(m_dRatio * v));
  m_bUpdating = false;
}

bool CPagePicSize::OnKillActive() {
  auto valid = [](QLineEdit* e) {
    const int v = EditInt(e);
    if (v >= FIELD_MIN && v <= FIELD_MAX) return true;
    FocusField(e);
    return false;
  };
  if (m_bBySize ? !(valid(m_wndWidth) && valid(m_wndHeight)) : !valid(m_wndPercent)) return false;
  m_nPercent = EditInt(m_wndPercent);
  m_nWidth = EditInt(m_wndWidth);
  m_nHeight = EditInt(m_wndHeight);
  return true;
}

// ---------------------------------------------------------------- turn

CPreviewArea::CPreviewArea(CPagePicRotate* page) : QFrame(page), m_pPage(page) {
  setFrameShape(QFrame::Box);
  setMinimumSize(160, 120);
}

void CPreviewArea::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  const Imaging::CImage& preview = m_pPage->Preview();
  const QRect area = contentsRect();
  const QRect target = FitPreviewRect(area, QSize(preview.Width(), preview.Height()));
  if (target.isEmpty()) return;
  QPainter painter(this);
  preview.Draw(painter, target, QRectF(0, 0, preview.Width(), preview.Height()));
}

CPagePicRotate::CPagePicRotate() : CPropertyPage(U("反転と回転")) {
  m_wndMirrorH = new QPushButton(U("水平"), this);
  m_wndMirrorV = new QPushButton(U("垂直"), this);
  m_wndLeft = new QPushButton(U("左"), this);
  m_wndRight = new QPushButton(U("右"), this);
  m_wndPreview = new CPreviewArea(this);
  auto* buttons = new QGridLayout;
  buttons->addWidget(m_wndMirrorH, 0, 0);
  buttons->addWidget(m_wndMirrorV, 0, 1);
  buttons->addWidget(m_wndLeft, 1, 0);
  buttons->addWidget(m_wndRight, 1, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_wndPreview, 1);

  connect(m_wndMirrorH, &QPushButton::clicked, this, [this] {
    m_bMirrorH = !m_bMirrorH;
    Preview();
    m_pPreview->RotateFlip(Imaging::Rotate270FlipX);
    Turn(Imaging::Rotate270FlipNone);
  });
  connect(m_wndMirrorV, &QPushButton::clicked, this, [this] {
    m_bMirrorV = !m_bMirrorV;
    Turn(Imaging::Rotate180FlipX);
  });
  connect(m_wndLeft, &QPushButton::clicked, this, [this] {
    --m_nTurns;
    Turn(Imaging::Rotate270FlipNone);
  });
  connect(m_wndRight, &QPushButton::clicked, this, [this] {
    ++m_nTurns;
    Turn(Imaging::Rotate90FlipNone);
  });
}

void CPagePicRotate::ApplyStoredSettings() {
  // A negative count adds no turn here.
  ApplyTransforms(*m_pPreview, m_bMirrorH, m_bMirrorV, std::max(0, m_nTurns));
}

void CPagePicRotate::OnInitDialog() {
  if (m_pPreview) ApplyStoredSettings();
}

const Imaging::CImage& CPagePicRotate::Preview() {
  if (!m_pPreview) {
    m_pPreview = std::make_unique<Imaging::CImage>(Imaging::CImage::FromIcon(ApplicationIcon().pixmap(32, 32).toImage()));
    ApplyStoredSettings();
  }
  return *m_pPreview;
}

void CPagePicRotate::Turn(int rotateFlip) {
  Preview();
  m_pPreview->RotateFlip(rotateFlip);
  m_wndPreview->update();
}

// ---------------------------------------------------------------- JPEG

CPageJpg::CPageJpg() : CPropertyPage(U("JPGファイルの設定")) {
  auto* row = new QHBoxLayout;
  m_wndQuality = new QLineEdit(this);
  row->addWidget(new QLabel(U("精度："), this));
  row->addWidget(m_wndQuality);
  row->addWidget(new QLabel("% (1 - 100)", this));
  row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addStretch();
}

void CPageJpg::OnInitDialog() { SetEditInt(m_wndQuality, m_nQuality); }

bool CPageJpg::OnKillActive() {
  int v = 0;
  if (!ParseDialogInt(m_wndQuality->text(), v)) {
    AfxMessageBox(U("整数を入力してください。"), QMessageBox::Warning);
    FocusField(m_wndQuality);
    return false;
  }
  if (v < 1 || v > 100) {
    AfxMessageBox(U("%1 から %2 までの整数を入力してください。").arg(1).arg(100), QMessageBox::Warning);
    FocusField(m_wndQuality);
    return false;
  }
  m_nQuality = v;
  return true;
}

void CPageJpg::OnOK() { g_nJpegQuality = m_nQuality; }

// ---------------------------------------------------------------- the sheets

bool ShowConvertSheet(QWidget* parent, ConvertOptions& options) {
  CPropertySheet sheet("Convert Files", parent);
  sheet.setObjectName("ConvertFiles");
  auto* folders = new CPageSelectFolder;
  auto* size = new CPagePicSize;
  auto* rotate = new CPagePicRotate;
  auto* jpg = new CPageJpg;
  folders->m_strSource = options.strSourceFolder;
  folders->m_strDest = options.strDestFolder;
  folders->m_bSubfolders = true;
  folders->m_bReplace = options.bOverwrite;
  size->m_bBySize = false;
  size->m_nPercent = 100;
  size->m_nWidth = 1024;
  size->m_nHeight = 768;
  size->m_dRatio = 4.0 / 3.0;
  jpg->m_nQuality = g_nJpegQuality;
  for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{folders, size, rotate, jpg}) sheet.AddPage(p);
  if (sheet.DoModal() != QDialog::Accepted) return false;
  options.strSourceFolder = folders->m_strSource;
  options.strDestFolder = folders->m_strDest;
  options.bSubfolders = folders->m_bSubfolders;
  options.strTargetExt = folders->m_strTargetExt;
  options.bOverwrite = folders->m_bReplace;
  options.bBySize = size->m_bBySize;
  options.fScale = float(size->m_nPercent) * 0.01f;
  options.nWidth = size->m_nWidth;
  options.nHeight = size->m_nHeight;
  options.bMirrorH = rotate->m_bMirrorH;
  options.bMirrorV = rotate->m_bMirrorV;
  options.nTurns = NormalizeTurns(rotate->m_nTurns);
  return true;
}

bool ShowPictureSettings(QWidget* parent, const Imaging::CImage& image, bool& bBySize, float& fScale, int& nWidth,
                         int& nHeight, bool& bMirrorH, bool& bMirrorV, int& nTurns) {
  CPropertySheet sheet("Picture Setting", parent);
  sheet.setObjectName("PictureSetting");
  auto* size = new CPagePicSize;
  auto* rotate = new CPagePicRotate;
  auto* jpg = new CPageJpg;
  size->m_bBySize = bBySize;
  size->m_nPercent = int(fScale * 100.0f);
  size->m_nWidth = nWidth;
  size->m_nHeight = nHeight;
  size->m_dRatio = nHeight > 0 ? double(nWidth) / nHeight : 1.0;
  rotate->m_bMirrorH = bMirrorH;
  rotate->m_bMirrorV = bMirrorV;
  rotate->m_nTurns = nTurns;
  if (image.Width() > 0) {
    const int h = std::max(1, int(qint64(image.Height()) * 200 / image.Width()));
    Imaging::CImage thumb = image.Thumbnail(200, h);
    if (!thumb.IsEmpty()) rotate->m_pPreview = std::make_unique<Imaging::CImage>(std::move(thumb));
  }
  jpg->m_nQuality = g_nJpegQuality;
  for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{size, rotate, jpg}) sheet.AddPage(p);
  if (sheet.DoModal() != QDialog::Accepted) return false;
  bBySize = size->m_bBySize;
  fScale = float(size->m_nPercent) * 0.01f;
  nWidth = size->m_nWidth;
  nHeight = size->m_nHeight;
  bMirrorH = rotate->m_bMirrorH;
  bMirrorV = rotate->m_bMirrorV;
  nTurns = NormalizeTurns(rotate->m_nTurns);
  return true;
}
