#pragma once

#include <QObject>
#include <QStringList>

class TformFXsettings;
class TformMain;
class UserPrompts;

// Closing the main window ends the editor: every other window closes with
// it. Values edited and not stored, or settings not yet sent, are asked
// about first: stored (each by its own command) before the editor ends, left
// behind, or the close cancelled. The parameter window's own close only
// hides it.
class EditorQuit : public QObject {
public:
    EditorQuit(TformMain &main, TformFXsettings &parameters, UserPrompts &prompts);

    // The answers, in the order the question offers them.
    static constexpr const char *StoreAndQuit = "Store and quit";
    static constexpr const char *QuitWithoutStoring = "Quit without storing";
    static constexpr const char *Cancel = "Cancel";

    // What is not on the pedal yet, one line each: "2 values edited and not
    // stored (Save Parameters)", "the tuning (Set Tuning)"; none when there
    // is nothing to lose.
    QStringList unsent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the editor may end now, asking when something would be lost.
    bool mayQuit();
    // Sends what waits and stores the values; true when all of it was done.
    bool storeEverything();
    void closeOtherWindows();

    TformMain &m_main;
    TformFXsettings &m_parameters;
    UserPrompts &m_prompts;
};
