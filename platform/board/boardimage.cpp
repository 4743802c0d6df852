/*
 * Writes and checks the simulated flash images. The writer puts the body's length and md5 into a
 * text header, and the reader takes that many bytes after the header and hashes them again, so a
 * changed byte in the body makes it return nothing. Padding lies past the stated length and is not
 * checked.
 */
#include "boardimage.h"

#include <QCryptographicHash>

#include <fstream>
#include <iterator>
#include <sstream>

namespace board {

namespace {

constexpr size_t PAGE = 2048;
constexpr size_t BODY_LINES = 64;

std::string md5Of(const std::string &data)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(data.data(), int(data.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string bodyOf(const std::string &kind, const std::string &label)
{
    std::string body;
    for (size_t i = 0; i < BODY_LINES; ++i)
        body += kind + " " + label + " " + std::to_string(i) + "\n";
    return body;
}

} // namespace

std::string makeImage(const std::string &kind, const std::string &label)
{
    const std::string body = bodyOf(kind, label);
    std::string image = "VYXSIM " + kind + " " + std::to_string(body.size()) + " " + md5Of(body) + " " + label
        + "\n" + body;
    // The outer modulo turns a full 2048 into 0, so an image already ending on a page gains
    // nothing; one of 5000 bytes gains 1144.
    image.append((PAGE - image.size() % PAGE) % PAGE, '\xff');
    return image;
}

std::optional<ImageInfo> readImage(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string header;
    if (!std::getline(in, header) || header.rfind("VYXSIM ", 0) != 0)
        return std::nullopt;
    std::istringstream fields(header);
    std::string magic, kind, md5;
    size_t bytes = 0;
    // The 16 MiB limit keeps a damaged length from allocating a huge body.
    if (!(fields >> magic >> kind >> bytes >> md5) || bytes > (1u << 24))
        return std::nullopt;
    std::string label;
    // The label is the rest of the line, as a U-Boot text contains spaces.
    std::getline(fields >> std::ws, label);
    std::string body(bytes, '\0');
    if (!in.read(body.data(), std::streamsize(bytes)) || md5Of(body) != md5)
        return std::nullopt;
    return ImageInfo{kind, label};
}

} // namespace board
