#pragma once
#include <QString>

// Draws every picture the pages read from the folder "Bilder" into folder (.bmp as BMP,
// .jpg as JPEG). All of them are drawn here; nothing is taken from elsewhere.
// Returns an empty string on success, else a message for the user.
QString write_pictures(const QString& folder, int* written);
