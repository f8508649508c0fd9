#pragma once

#include "platform/widgets/Form.h"

#include <QPointer>
#include <new>
#include <string>

// The application object: start-up, title, window creation and the message
// loop. main() creates the QApplication first, then uses `Application`.
class TApplication final {
public:
    // The platform's start-up hook: today's system colours from the palette,
    // the icon theme settled, and the controls described to assistive
    // technologies.
    void Initialize();

    const std::string& Title() const { return m_title; }
    // Also the application name, which error reports show as their caption.
    void SetTitle(const std::string& title);

    // Creates a form of class T. `variable` refers to the new instance before
    // its constructor runs, so code running during construction can use it;
    // the first form so created is the main form; OnCreate runs after the
    // whole construction.
    template <class T> void CreateForm(T*& variable)
    {
        void* memory = ::operator new(sizeof(T));
        variable = static_cast<T*>(memory);
        try {
            ::new (memory) T();
        } catch (...) {
            variable = nullptr;
            ::operator delete(memory);
            throw;
        }
        formCreated(variable);
    }

    TForm* MainForm() const { return m_mainForm; }

    // Shows the main form and processes messages until it has been closed.
    void Run();

private:
    void formCreated(TForm* form);

    std::string m_title;
    QPointer<TForm> m_mainForm;
};

extern TApplication Application;
