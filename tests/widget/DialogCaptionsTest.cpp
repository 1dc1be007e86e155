#include "desktop/Screen.h"
#include "print/PrintPreview.h"
#include "remote/AboutBox.h"
#include "remote/PreferencesDialog.h"
#include "tests/support/PrintSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace orv {

// These run at the screen's logical dpi, whatever it is: ctest runs them at 96, 120, 144
// and 192 (QT_FONT_DPI), where the 8-point font grows with the dpi; and in English, German
// and French, whose captions run longer.
namespace {

// The styles' own view of a control, which the widgets keep to themselves.
struct CheckBoxOption : QCheckBox {
    using QCheckBox::initStyleOption;
};
struct PushButtonOption : QPushButton {
    using QPushButton::initStyleOption;
};
struct GroupBoxOption : QGroupBox {
    using QGroupBox::initStyleOption;
};

// The label of a widget in a fault: its object name, or else its class and caption, so an unnamed
// button reading OK becomes QPushButton "OK". A group box keeps its caption in "title", not
// "text".
QString nameOf(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    const QVariant caption = w->property(qobject_cast<const QGroupBox*>(w) ? "title" : "text");
    return QString("%1 \"%2\"").arg(w->metaObject()->className(), caption.toString());
}

// What a user would see cut: a caption wider or taller than the room its control gives it,
// a check box's square not whole, a control standing out of its parent or over a sibling.
// The parts of combo and spin boxes are theirs to arrange.
QStringList cutCaptions(QWidget* dialog) {
    QStringList faults;
    const QList<QWidget*> all = dialog->findChildren<QWidget*>();
    auto ours = [&](const QWidget* w) {
        // Starts at the parent, so a combo or spin box is itself checked and only what lies inside
        // it is left out. The climb ends because findChildren() returns only descendants of the
        // dialog.
        for (const QWidget* p = w->parentWidget(); p != dialog; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
                return false;
        return !w->isWindow() && w->isVisibleTo(dialog);
    };
    for (QWidget* w : all) {
        if (!ours(w)) continue;
        const QString name = nameOf(w);
        const QFontMetrics fm = w->fontMetrics();
        QStyle* style = w->style();
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults << name + " stands out of " + nameOf(w->parentWidget());
        // Siblings share a parent, so their geometries are in the same coordinates. Each pair
        // comes up twice, once from either side; the name order drops one of the two.
        for (QWidget* other : all)
            if (other != w && other->parentWidget() == w->parentWidget() && ours(other) &&
                w->geometry().intersects(other->geometry()) && name < nameOf(other))
                faults << name + " overlaps " + nameOf(other);

        // Either dimension is enough for a fault: 90 x 14 in a room of 80 x 22 fails by its width,
        // while an exact fit passes.
        auto tooNarrow = [&](const QString& text, const QRect& room) {
            const QSize needs = fm.size(0, text);
            if (needs.width() > room.width() || needs.height() > room.height())
                faults << QString("%1 needs %2 x %3 in %4 x %5")
                              .arg(name)
                              .arg(needs.width())
                              .arg(needs.height())
                              .arg(room.width())
                              .arg(room.height());
        };
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The using declaration makes the protected member nameable, yet the pointer still has
            // the base class's type, so it can be called on a plain QCheckBox without a cast.
            QStyleOptionButton opt;
            (box->*&CheckBoxOption::initStyleOption)(&opt);
            tooNarrow(box->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &opt, box));
            if (!box->rect().contains(
                    style->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box)))
                faults << name + ": its square is cut";
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton opt;
            (button->*&PushButtonOption::initStyleOption)(&opt);
            // The & marks the shortcut key and would be measured as a character of its own. text()
            // returns a copy, so the button keeps its caption.
            tooNarrow(button->text().remove('&'),
                      style->subElementRect(QStyle::SE_PushButtonContents, &opt, button));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty()) tooNarrow(label->text(), label->contentsRect());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox opt;
            (group->*&GroupBoxOption::initStyleOption)(&opt);
            const QRect title =
                style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
            if (!group->rect().contains(title)) faults << name + ": its title is cut";
        }
    }
    return faults;
}

class DialogCaptions : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The catalogue is there: a language that fell back to English would prove nothing.
        if (std::string(GetParam()) != "en") {
            ASSERT_NE(QCoreApplication::translate("orv::PreferencesDialog", "Cancel"),
                      QStringLiteral("Cancel"));
        }
    }
    void check(QDialog& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(cutCaptions(&dialog).join("; ").toStdString(), "") << "at " << m_ppi << " dpi";
    }
    const int m_ppi = screenPixelsPerInch();
    ScopedLanguage m_language{QString::fromLatin1(GetParam())};
    TempConfigHome m_home;
    TestServices m_services;
    QTemporaryDir m_out;
    PdfPrinting m_printing{m_out.filePath("job.pdf")};
};

} // namespace

TEST_P(DialogCaptions, PreferencesShowEveryCaptionWhole) {
    PreferencesDialog dialog(nullptr, *m_services.session, *m_services.fileDialogs,
                             m_services.help);
    check(dialog);
}

TEST_P(DialogCaptions, PrintPreviewShowsEveryCaptionWhole) {
    for (bool inches : {true, false}) {
        SCOPED_TRACE(inches ? "inches" : "mm");
        PrintPreview dialog(nullptr, testPicture(), m_printing, m_services.desktop,
                            *m_services.session);
        dialog.unitsCombo->setCurrentIndex(inches ? 0 : 1);
        check(dialog);
        // Shrunk as far as it goes, the settings still show whole.
        dialog.resize(1, 1);
        check(dialog);
    }
}

TEST_P(DialogCaptions, AboutBoxShowsEveryCaptionWhole) {
    AboutBox dialog(nullptr, *m_services.session, m_services.desktop, m_services.help);
    check(dialog);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogCaptions, testing::Values("en", "de", "fr"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace orv
