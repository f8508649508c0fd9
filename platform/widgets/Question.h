#pragma once

#include <functional>
#include <string>

// A question the user answers with Yes or No, such as whether to replace a
// file. Like the error report it can be answered by a test, so no modal box
// ever blocks one.

// Asks in a modal message box (caption: the application's title, question
// icon, Yes and No, No the default) and returns true for Yes. The text is
// UTF-8.
bool AskYesNo(const std::string& text);

using QuestionAnswerer = std::function<bool(const std::string& text)>;
// Installs an answerer that receives the question's text; an empty one
// restores the message box. Returns the previous answerer.
QuestionAnswerer SetQuestionAnswerer(QuestionAnswerer answerer);
