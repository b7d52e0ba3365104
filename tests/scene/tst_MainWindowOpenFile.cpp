#include "SceneFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {
const QString kPrompt = QStringLiteral("Open file/stream :");
} // namespace

/// The panel that opens a file or an address.
class tst_MainWindowOpenFile : public SceneFixture
{
    Q_OBJECT

private:
    void openFilePanel();
    QString typed() const;
    bool opened(const QString &path) const { return title().endsWith(fileUrl(path).toString()); }
    QFileDialog *fileDialog() const;

private slots:
    void initTestCase();
    void thePointerDoesNotReachThePictureUnderAPopup();
    void returnOpensWhatIsTyped();
    void theOpenButtonOpensWhatIsTyped();
    void typedTextIsTakenAsItIsMeant_data();
    void typedTextIsTakenAsItIsMeant();
    void blanksAloneOpenNothing();
    void aPasswordIsNotShown();
    void escapeAndCancelOpenNothing_data();
    void escapeAndCancelOpenNothing();
    void keysOfTheSceneAreTextInThePanel();
    void theTabKeyWalksThePanel();
    void browsingFillsInTheFile();
    void whatIsNeitherPictureNorFilmIsTriedAsAStream();
};

void tst_MainWindowOpenFile::initTestCase()
{
    SceneFixture::initTestCase();
    QVERIFY(dropFiles({media.octants()}));
    QTRY_COMPARE(playerStatus(), QMediaPlayer::BufferedMedia);
}

void tst_MainWindowOpenFile::openFilePanel()
{
    key(Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(isFullSize(kPrompt));
    QTRY_VERIFY(window()->activeFocusItem()->inherits("QQuickTextInput"));
}

QString tst_MainWindowOpenFile::typed() const
{
    return window()->activeFocusItem()->property("text").toString();
}

QFileDialog *tst_MainWindowOpenFile::fileDialog() const
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void tst_MainWindowOpenFile::thePointerDoesNotReachThePictureUnderAPopup()
{
    openFilePanel();
    turnWheel({}, {0, 120});
    drag({300, 100}, {60, 60});
    QCOMPARE(view()->fov(), 90.F);
    QCOMPARE(view()->yaw(), 0.F);
    QCOMPARE(state(), QStringLiteral("Popup"));
}

void tst_MainWindowOpenFile::returnOpensWhatIsTyped()
{
    const QString path = media.octants(QStringLiteral("typed.png"), {256, 128});
    openFilePanel();
    type(path);
    QCOMPARE(typed(), path);
    keepPicture(QStringLiteral("open-file"));
    key(Qt::Key_Return);
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QVERIFY(opened(path));
    QTRY_VERIFY(showsOctantsAhead());
}

void tst_MainWindowOpenFile::theOpenButtonOpensWhatIsTyped()
{
    const QString path = media.octants();
    openFilePanel();
    QVERIFY(!itemReading(QStringLiteral("Open"))->isEnabled());
    type(path);
    clickOn(itemReading(QStringLiteral("Open")));
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QVERIFY(opened(path));
    QTRY_VERIFY(showsOctantsAhead());
}

void tst_MainWindowOpenFile::typedTextIsTakenAsItIsMeant_data()
{
    QTest::addColumn<QString>("file");  // under the folder of the start
    QTest::addColumn<QString>("typed"); // %1: that folder

    const auto row = [](const char *name, const char *file, const char *typed) {
        QTest::newRow(name) << QString::fromUtf8(file) << QString::fromUtf8(typed);
    };
    row("a blank in it", "with blank.png", "%1/with blank.png");
    row("relative", "plain.png", "plain.png");
    row("an address", "with blank.png", "file://%1/with%20blank.png");
}

void tst_MainWindowOpenFile::typedTextIsTakenAsItIsMeant()
{
    QFETCH(QString, file);
    QFETCH(QString, typed);
    const QString folder = media.folder();
    const QString path = media.octants(file, {256, 128});
    openFilePanel();
    type(typed.replace(QStringLiteral("%1"), folder));
    key(Qt::Key_Enter);
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QTRY_VERIFY(showsOctantsAhead());
    QVERIFY2(opened(path), qPrintable(title()));
}

void tst_MainWindowOpenFile::blanksAloneOpenNothing()
{
    const QString before = title();
    openFilePanel();
    type(QStringLiteral("  "));
    key(Qt::Key_Return);
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QCOMPARE(title(), before);
    QCOMPARE(playerStatus(), QMediaPlayer::BufferedMedia);
}

/// Over the shoulder, or on a wall of screens.
void tst_MainWindowOpenFile::aPasswordIsNotShown()
{
    openFilePanel();
    type(QStringLiteral("http://guest:secret@127.0.0.1:1/film.mp4"));
    key(Qt::Key_Return);
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QTRY_COMPARE(playerStatus(), QMediaPlayer::InvalidMedia);
    QCOMPARE(title(), QStringLiteral("Orbix Sight - http://guest@127.0.0.1:1/film.mp4"));
    const auto tellsSecret = [](QQuickItem *candidate) {
        return candidate->property("text").toString().contains(QStringLiteral("secret"));
    };
    QVERIFY(!item(tellsSecret));
    scene(QStringLiteral("root.onDisplayPopup('qrc:/qml/popup/PopupSoftwareLog.qml')"));
    QTRY_VERIFY(isFullSize(QStringLiteral("Software log")));
    QVERIFY(view()->videoLogMessage().contains(QStringLiteral("guest@127.0.0.1")));
    QVERIFY(!item(tellsSecret));

    QVERIFY(dropFiles({media.octants()}));
    QTRY_COMPARE(playerStatus(), QMediaPlayer::BufferedMedia);
}

void tst_MainWindowOpenFile::escapeAndCancelOpenNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pressed"); // 0 for the button

    QTest::newRow("escape") << QStringLiteral("abc.png") << int(Qt::Key_Escape);
    QTest::newRow("cancel") << QStringLiteral("abc.png") << 0;
    QTest::newRow("return with nothing typed") << QString() << int(Qt::Key_Return);
}

void tst_MainWindowOpenFile::escapeAndCancelOpenNothing()
{
    QFETCH(QString, text);
    QFETCH(int, pressed);
    const QString before = title();
    openFilePanel();
    type(text);
    if (pressed)
        key(Qt::Key(pressed));
    else
        clickOn(itemReading(QStringLiteral("Cancel")));
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QCOMPARE(title(), before);
    QCOMPARE(playerStatus(), QMediaPlayer::BufferedMedia);
    QTRY_VERIFY(!reads(kPrompt));
}

void tst_MainWindowOpenFile::keysOfTheSceneAreTextInThePanel()
{
    openFilePanel();
    type(QStringLiteral("hef46 "));
    key(Qt::Key_Left);
    key(Qt::Key_F1);
    key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(typed(), QStringLiteral("hef46 "));
    QCOMPARE(state(), QStringLiteral("Popup"));
    QVERIFY(!window()->fullScreen());
    QVERIFY(!scene(QStringLiteral("orb_help.visible")).toBool());
    QCOMPARE(view()->yaw(), 0.F);
}

void tst_MainWindowOpenFile::theTabKeyWalksThePanel()
{
    openFilePanel();
    const QQuickItem *input = window()->activeFocusItem();
    type(QStringLiteral("abc.png"));
    for (const char *name : {"Browse...", "Open", "Cancel"}) {
        key(Qt::Key_Tab);
        QCOMPARE(window()->activeFocusItem(), control(QString::fromLatin1(name)));
    }
    key(Qt::Key_Tab);
    QCOMPARE(window()->activeFocusItem(), input);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    key(Qt::Key_Space); // on "Cancel"
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QVERIFY(!title().contains(QStringLiteral("abc.png")));
}

void tst_MainWindowOpenFile::browsingFillsInTheFile()
{
    const QString path = media.octants();
    openFilePanel();
    const QQuickItem *input = window()->activeFocusItem();
    clickOn(itemReading(QStringLiteral("Browse...")));
    QTRY_VERIFY(fileDialog());
    QFileDialog *dialog = fileDialog();
    auto *name = dialog->findChild<QLineEdit *>();
    QTest::keyClicks(name, path);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(input->property("text").toString(), fileUrl(path).toString());
    QTRY_VERIFY(!fileDialog());
    QTRY_VERIFY(window()->isActive());
    clickOn(itemReading(QStringLiteral("Open")));
    QTRY_COMPARE(state(), QStringLiteral("Video"));
    QVERIFY(opened(path));
    QTRY_VERIFY(showsOctantsAhead());
}

void tst_MainWindowOpenFile::whatIsNeitherPictureNorFilmIsTriedAsAStream()
{
    const QString path = media.bytes(QStringLiteral("notes.txt"), "nothing to see");
    openFilePanel();
    type(path);
    key(Qt::Key_Return);
    QTRY_COMPARE(playerStatus(), QMediaPlayer::InvalidMedia);
    QVERIFY(opened(path));
    QVERIFY(!messageBox());

    QVERIFY(dropFiles({media.octants()}));
    QTRY_VERIFY(showsOctantsAhead());
}

int main(int argc, char **argv)
{
    return tst_MainWindowOpenFile().run(argc, argv);
}

#include "tst_MainWindowOpenFile.moc"
