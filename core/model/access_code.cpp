/*
 * Keeps a four-digit access code as a salted PBKDF2-HMAC-SHA-256 hash in the "access" group of an
 * INI file. store checks the code and iteration count, makes the file readable by its owner only,
 * then writes the salt, iterations and hash as hex; check reads them back, reports a missing or
 * empty group as not configured and any malformed value as damaged, and otherwise compares a hash
 * derived from the entry with the stored one.
 */
#include "core/model/access_code.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>

namespace access_code {

// Each block is HMAC(salt followed by the block counter, 1 upward, in big-endian order), XORed
// with every further HMAC iteration; blocks are appended until dk_length is reached and then cut
// to it, so 32 bytes need a single block. Zero or negative arguments give an empty result.
QByteArray pbkdf2_sha256(const QByteArray& password, const QByteArray& salt, int iterations, int dk_length) {
    if (iterations < 1 || dk_length < 1) return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < dk_length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(dk_length);
}

// Differing bytes are ORed into one value, so the loop time does not depend on where the arrays
// first differ; only a length mismatch returns early.
bool constant_time_equal(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Exactly four characters, each from '0' to '9': "0427" passes, while "12a4" and "123" fail.
bool is_well_formed(const QString& code) {
    if (code.size() != 4) return false;
    for (QChar c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

QString settings_path(const QString& start_dir) { return start_dir + "/tarvelo.ini"; }

namespace {

// Strict hexadecimal: an even number of digits and nothing else.
bool from_hex(const QString& text, QByteArray* out) {
    // Whitespace is trimmed before checking; "abc" fails for its odd length and "0g" for its
    // non-hex digit.
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty() || latin.size() % 2 != 0) return false;
    for (char c : latin)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    *out = QByteArray::fromHex(latin);
    return true;
}

}  // namespace

CheckResult check(const QString& ini_path, const QString& entry) {
    if (!QFileInfo::exists(ini_path)) return {Status::NotConfigured, {}};
    QSettings ini(ini_path, QSettings::IniFormat);
    ini.beginGroup("access");
    const QString salt_text = ini.value("salt").toString();
    const QString iterations_text = ini.value("iterations").toString();
    const QString hash_text = ini.value("hash").toString();
    ini.endGroup();
    if (ini.status() != QSettings::NoError) return {Status::Damaged, "the file cannot be read"};
    // Only a group with all three values empty counts as not configured; a partly filled one fails
    // the checks below as damaged.
    if (salt_text.isEmpty() && iterations_text.isEmpty() && hash_text.isEmpty()) return {Status::NotConfigured, {}};

    QByteArray salt, hash;
    if (!from_hex(salt_text, &salt)) return {Status::Damaged, "salt is not hexadecimal"};
    bool ok = false;
    const int iterations = iterations_text.trimmed().toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return {Status::Damaged, "iterations must lie from 1 to " + QString::number(kMaxIterations)};
    if (!from_hex(hash_text, &hash) || hash.size() != kHashBytes)
        return {Status::Damaged, "hash is not 32 bytes of hexadecimal"};

    // The entry itself is not checked for four digits here; any text is hashed and simply
    // compared.
    const QByteArray derived = pbkdf2_sha256(entry.toUtf8(), salt, iterations, kHashBytes);
    return {constant_time_equal(derived, hash) ? Status::Accepted : Status::Wrong, {}};
}

bool store(const QString& ini_path, const QString& code, int iterations, QString* problem) {
    if (!is_well_formed(code)) {
        if (problem) *problem = "the access code must be exactly four decimal digits";
        return false;
    }
    if (iterations < 1 || iterations > kMaxIterations) {
        if (problem) *problem = "iterations must lie from 1 to " + QString::number(kMaxIterations);
        return false;
    }
    // The salt comes from the system's random generator, filled as kSaltBytes / 4 32-bit words.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2_sha256(code.toUtf8(), salt, iterations, kHashBytes);

    // Readable by its owner only, before the hash is in it: four digits are found from the
    // hash by trying them all. The settings' writer keeps the permissions of the file it
    // replaces.
    constexpr QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(ini_path);
    const bool owner_only_now = file.exists() ? file.setPermissions(owner_only)
                                              : file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner_only);
    file.close();
    if (!owner_only_now) {
        if (problem) *problem = "cannot make " + ini_path + " readable by its owner only: " + file.errorString();
        return false;
    }

    QSettings ini(ini_path, QSettings::IniFormat);
    ini.beginGroup("access");
    ini.setValue("salt", QString::fromLatin1(salt.toHex()));
    ini.setValue("iterations", iterations);
    ini.setValue("hash", QString::fromLatin1(hash.toHex()));
    ini.endGroup();
    // sync writes the values before the status is read, so a write failure is reported here rather
    // than later.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (problem) *problem = "cannot write " + ini_path;
        return false;
    }
    return true;
}

}  // namespace access_code
