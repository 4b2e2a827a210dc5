#pragma once

#include <QString>

// Protects a secret stored in a settings file (an ini password) with a key that belongs to this
// installation: AES-256-GCM under a random key kept in a file that only its owner can read. The
// stored form is "kvp1:" followed by Base64 of nonce, cipher text and tag. It stands in for the
// operating system's machine-bound data protection; a copied settings file is useless elsewhere.
namespace Protect {

// The key file: "machine.key" in the program's home folder, beside the ini folder.
QString defaultKeyPath();

// Protects <plain>; creates the key file (owner-only) when it is missing.
bool protect(const QString& plain, QString* stored, QString* error = nullptr,
             const QString& keyPath = QString());
// Opens a value that protect() made. False for anything else (another form, another key, a changed
// value), with <plain> untouched.
bool unprotect(const QString& stored, QString* plain, const QString& keyPath = QString());
// Whether the value has the protected form (not whether it opens).
bool looksProtected(const QString& stored);

} // namespace Protect
