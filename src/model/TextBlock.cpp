/*
 * Decodes each UTF-8 text into the next free stretch of one preallocated UTF-16 array and returns
 * a QString that shares that array.
 */
#include "model/TextBlock.h"

TextBlock::TextBlock(qsizetype utf8Bytes)
    : m_block(QString::DataPointer(QTypedArrayData<char16_t>::allocate(utf8Bytes))),
      m_next(m_block.data_ptr().data()), m_end(m_next + utf8Bytes) {}

QString TextBlock::text(std::string_view utf8) {
    // UTF-8 never takes fewer bytes than UTF-16 code units.
    if (m_end - m_next < roomFor(utf8))
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    char16_t* const begin = m_next;
    char16_t* const end = reinterpret_cast<char16_t*>(m_decoder.appendToBuffer(
        reinterpret_cast<QChar*>(begin), QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
    *end = u'\0'; // QString's text is terminated
    // For example, "abc" takes 3 units plus the terminator, which advances m_next by 4, exactly
    // what roomFor reserved.
    m_next = end + 1;
    // A copy of the data pointer shares the block's reference count, so each slice keeps the array
    // alive. Only ptr and size are narrowed to the slice.
    QString::DataPointer slice = m_block.data_ptr();
    slice.ptr = begin;
    slice.size = end - begin;
    return QString(std::move(slice));
}
