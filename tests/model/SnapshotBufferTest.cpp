#include "model/SnapshotJson.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// A byte array laid out as one is after its first bytes were removed: unused room in front of
// the data, none after it. The data ends right before an unreadable page, so any read past its
// end faults.
class ArrayBeforeGuardPage {
public:
    ArrayBeforeGuardPage(const QByteArray& contents, qsizetype roomInFront) {
        const qsizetype page = sysconf(_SC_PAGESIZE);
        const qsizetype needed = qsizetype(sizeof(QArrayData)) + roomInFront + contents.size() + 16;
        m_length = (needed + page - 1) / page * page + page;
        m_region = static_cast<char*>(mmap(nullptr, size_t(m_length), PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_region == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        char* const guard = m_region + m_length - page;
        mprotect(guard, size_t(page), PROT_NONE);

        char* const data = guard - contents.size();
        std::memcpy(data, contents.constData(), size_t(contents.size()));
        const auto headerAt = (quintptr(data) - quintptr(roomInFront) - sizeof(QArrayData)) &
                              ~quintptr(alignof(QArrayData) - 1);
        auto* header = new (reinterpret_cast<void*>(headerAt)) QTypedArrayData<char>;
        header->flags = {};
        header->alloc =
            qsizetype(guard - QTypedArrayData<char>::dataStart(header, alignof(QArrayData)));
        header->ref_.storeRelaxed(2); // one reference stays with the fixture: Qt never frees it
        array = QByteArray(QByteArray::DataPointer(header, data, contents.size()));
    }
    ~ArrayBeforeGuardPage() {
        array = QByteArray();
        munmap(m_region, size_t(m_length));
    }

    QByteArray array;

private:
    char* m_region = nullptr;
    qsizetype m_length = 0;
};

TEST(SnapshotBuffer, ABufferWithRoomOnlyInFrontIsNotReadPastItsEnd) {
    const QByteArray files[] = {
        R"({"source":"recentlyPlayed","savedAt":1,"version":1,"albums":[)"
        R"({"id":"x|y","title":"T","artist":"A","groupingKey":"x|y"}]})",
        // Damaged: a key read where a value stands.
        QByteArray("{\"s83a\":t,\"version\"io\"albums\":000b273\0\0,\0006e}\n", 45),
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.constData());
        const ArrayBeforeGuardPage buffer(file, 128);
        ASSERT_EQ(buffer.array, file);
        ASSERT_GE(buffer.array.capacity(), file.size() + 128);
        EXPECT_EQ(decodeSnapshot(buffer.array), decodeSnapshot(QByteArray(file)));
    }
}

} // namespace
