#pragma once
#include <QByteArray>
#include <QString>

// The access code of ONLINE mode: four decimal digits, kept by the installation as a
// salted PBKDF2-HMAC-SHA256 hash in the settings file tarvelo.ini of the start directory:
//
//   [access]
//   salt=<hex>
//   iterations=<decimal>
//   hash=<hex, 32 bytes>
//
// The program holds no code of its own; with none configured ONLINE mode stays off.
namespace access_code {

// PBKDF2 (RFC 8018) with HMAC-SHA256; dk_length bytes of derived key.
QByteArray pbkdf2_sha256(const QByteArray& password, const QByteArray& salt, int iterations, int dk_length);

// Compares in time that depends only on the lengths, never on where the texts differ.
bool constant_time_equal(const QByteArray& a, const QByteArray& b);

// Exactly four ASCII decimal digits: the only codes an installation can set.
bool is_well_formed(const QString& code);

inline constexpr int kDefaultIterations = 100000;
inline constexpr int kMaxIterations = 2000000;  // keeps a damaged file from freezing the prompt
inline constexpr int kSaltBytes = 16;
inline constexpr int kHashBytes = 32;

QString settings_path(const QString& start_dir);

enum class Status {
    Accepted,
    Wrong,
    NotConfigured,  // no file, or no [access] entries
    Damaged,        // entries that cannot be a hash of this kind
};

struct CheckResult {
    Status status = Status::NotConfigured;
    QString problem;  // for Damaged: what is wrong with the entries
};

// Tests an entry, exactly as typed, against the code configured in ini_path.
CheckResult check(const QString& ini_path, const QString& entry);

// Stores a new code with a fresh random salt; the other groups of the file are kept.
// False with a reason when the code is not four digits or the file cannot be written.
bool store(const QString& ini_path, const QString& code, int iterations, QString* problem);

}  // namespace access_code
