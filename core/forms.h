#pragma once

// The forms and frames of the program: each is created once at start-up, in a fixed order, into its
// global pointer, and lives until the program ends.
//
// The creation of every form (CreateAllForms, app/createforms.h) lives above every subsystem, in the
// library kvforms of app/, because it is the one place that knows every screen's class. The rest of
// the program finds a screen by its instance name through FindForm and never needs the header of
// another subsystem's screen.

#include <QList>
#include <QString>

class QWidget;

// Frees every form and frame created by CreateAllForms, the main form last (at program end).
void DestroyAllForms();

// Records a form or frame under its objectName (its instance name) and keeps the creation order.
void RegisterForm(QWidget* form);
// The form or frame of that instance name ("FR_users", "f_msg", "F_Main"), or null.
QWidget* FindForm(const QString& instanceName);
// Every recorded form and frame, in creation order.
const QList<QWidget*>& AllForms();
// The frames that TF_Main::AttachFrames places on the main form: every content frame, every button
// frame and the pop-ups (the instance names beginning "FR_"), in creation order.
QList<QWidget*> AttachableFrames();
