#include "app/WidgetPrompts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QListView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

// While a box waits for the user, the pointer over it is the ordinary one,
// though a wait for the pedal may have set the busy cursor; the cursors are
// put back as they were when the box closes.
class OrdinaryCursor {
public:
    OrdinaryCursor()
    {
        while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
            m_stack.prepend(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~OrdinaryCursor()
    {
        for (const QCursor &cursor : std::as_const(m_stack))
            QGuiApplication::setOverrideCursor(cursor);
    }
    OrdinaryCursor(const OrdinaryCursor &) = delete;
    OrdinaryCursor &operator=(const OrdinaryCursor &) = delete;

private:
    QList<QCursor> m_stack;
};

}  // namespace

void WidgetPrompts::showMessage(const QString &text)
{
    const OrdinaryCursor cursor;
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void WidgetPrompts::showFailure(const QString &text, const QString &detail)
{
    const OrdinaryCursor cursor;
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("failureBox"));
    box.setInformativeText(detail);
    box.exec();
}

bool WidgetPrompts::askYesNo(const QString &text)
{
    const OrdinaryCursor cursor;
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::No;
}

int WidgetPrompts::chooseOne(const QString &text, const QStringList &choices)
{
    const OrdinaryCursor cursor;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("choiceBox"));
    dialog.setWindowTitle(QApplication::applicationName());
    dialog.setLabelText(text);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxEditable(false);
    dialog.setComboBoxItems(choices);
    if (!choices.isEmpty())
        dialog.setTextValue(choices.first());
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // Choices that read alike stand for the same answer.
    return int(choices.indexOf(dialog.textValue()));
}

int WidgetPrompts::askOneOf(const QString &text, const QStringList &answers)
{
    const OrdinaryCursor cursor;
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("questionBox"));
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const bool wayOut = i == answers.size() - 1;
        buttons << box.addButton(answers.at(i), wayOut ? QMessageBox::RejectRole
                                                       : (i == 0 ? QMessageBox::AcceptRole
                                                                 : QMessageBox::DestructiveRole));
    }
    if (buttons.isEmpty())
        return -1;
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    const qsizetype answer = buttons.indexOf(box.clickedButton());
    return int(answer < 0 ? buttons.size() - 1 : answer);
}

namespace {

// Where the file dialog's own sidebar keeps each entry's folder (Qt::UserRole
// + 1 in its model, as it has since the sidebar came).
constexpr int SidebarUrlRole = Qt::UserRole + 1;

// Gives the sidebar's entries for `names`' folders those names: the sidebar
// calls a folder by its own name, and two folders of one name read alike.
// It writes a folder's own name again whenever the folder changes on disk, so
// the names are put back each time. A native dialog shows no such sidebar and
// keeps its own names.
void nameSidebarEntries(QFileDialog &dialog, const QHash<QString, QString> &names)
{
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    QAbstractItemModel *model = sidebar ? sidebar->model() : nullptr;
    if (!model || names.isEmpty())
        return;
    auto rename = [model, names] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex entry = model->index(row, 0);
            const QString folder = QDir::cleanPath(entry.data(SidebarUrlRole).toUrl().toLocalFile());
            const auto name = names.constFind(folder);
            if (name != names.cend() && entry.data().toString() != *name)
                model->setData(entry, *name);
        }
    };
    rename();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &dialog, rename);
}

QString runFileDialog(QFileDialog::AcceptMode mode, const QString &caption, const QString &folder,
                      const QString &filter, const FileDialogExtras &extras)
{
    const OrdinaryCursor cursor;
    QFileDialog dialog(QApplication::activeWindow(), caption, folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!extras.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(extras.defaultSuffix);
    if (!extras.sidebarFolders.isEmpty()) {
        QList<QUrl> places = dialog.sidebarUrls();
        QHash<QString, QString> names;
        for (qsizetype i = 0; i < extras.sidebarFolders.size(); ++i) {
            const QString path = QDir::cleanPath(extras.sidebarFolders.at(i));
            places << QUrl::fromLocalFile(path);
            if (i < extras.sidebarNames.size())
                names.insert(path, extras.sidebarNames.at(i));
        }
        dialog.setSidebarUrls(places);
        nameSidebarEntries(dialog, names);
    }
    if (!extras.suggestedName.isEmpty())
        dialog.selectFile(extras.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

QString WidgetPrompts::openFileName(const QString &caption, const QString &folder,
                                    const QString &filter, const FileDialogExtras &extras)
{
    return runFileDialog(QFileDialog::AcceptOpen, caption, folder, toQtFilter(filter), extras);
}

QString WidgetPrompts::saveFileName(const QString &caption, const QString &folder,
                                    const QString &filter, const FileDialogExtras &extras)
{
    return runFileDialog(QFileDialog::AcceptSave, caption, folder, toQtFilter(filter), extras);
}

QString WidgetPrompts::toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        descriptions << parts.at(i);
    return descriptions.join(QStringLiteral(";;"));
}
