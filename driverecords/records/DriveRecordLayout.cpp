/*
 * Converts records between the file's little-endian bytes and the structures, one field at a time.
 * Both directions go through visitFields, which hands the fields in file order to a visitor:
 * FieldReader fills them from the bytes, FieldWriter puts them into the bytes. One list of fields
 * per record thus serves decoding and encoding alike, and the visitor keeps the position between
 * calls.
 */
#include "DriveRecordLayout.h"

#include <QtEndian>

namespace {

// Reads fields in file order from a record's bytes.
class FieldReader
{
public:
    // The reader knows no length: the caller must supply the whole kFileSize bytes of the record.
    explicit FieldReader(const unsigned char *bytes)
        : m_at(bytes)
    { }

    template <typename T> void operator()(T &field)
    {
        // T follows from the field's declared type, so changing that type changes how many bytes
        // are taken and shifts the fields after it. The source needs no alignment.
        field = qFromLittleEndian<T>(m_at);
        m_at += sizeof(T);
    }

private:
    const unsigned char *m_at;
};

class FieldWriter
{
public:
    explicit FieldWriter(unsigned char *bytes)
        : m_at(bytes)
    { }

    template <typename T> void operator()(T field)
    {
        qToLittleEndian<T>(field, m_at);
        m_at += sizeof(T);
    }

private:
    unsigned char *m_at;
};

// Visits every field in file order; the offsets follow from the sizes (checked in the header).
template <typename Record, typename Visit> void visitFields(Record &r, Visit &&visit)
{
    // The size tells the kinds apart, 68 bytes against 44. The branch not taken is discarded at
    // compile time, as it names fields the other structure lacks.
    if constexpr (sizeof(Record) == _OBD_SAVE_VALUE_STRUCT::kFileSize) {
        // Fields without a known meaning must be visited too: without byte4, year would be read
        // from offset 4 instead of 5.
        visit(r.seq), visit(r.byte4), visit(r.year), visit(r.month), visit(r.day), visit(r.hour);
        visit(r.minute), visit(r.second), visit(r.yoil), visit(r.latInt), visit(r.latFrac);
        visit(r.lonInt), visit(r.lonFrac), visit(r.gps_speed), visit(r.sbyte22), visit(r.sbyte23);
        visit(r.cur_speed), visit(r.rpm), visit(r.driving_distance), visit(r.battery), visit(r.acp);
        visit(r.fbk), visit(r.rll), visit(r.lll), visit(r.swa), visit(r.sbt), visit(r.gel), visit(r.gep);
        visit(r.sbk), visit(r.tpa), visit(r.abt), visit(r.word56), visit(r.word58), visit(r.x);
        visit(r.y), visit(r.z), visit(r.word66);
    } else {
        visit(r.seq), visit(r.yoil), visit(r.value), visit(r.year), visit(r.month), visit(r.day);
        visit(r.hour), visit(r.minute), visit(r.second), visit(r.latInt), visit(r.latFrac);
        visit(r.lonInt), visit(r.lonFrac), visit(r.cur_speed), visit(r.driving_distance);
        visit(r.dword24), visit(r.max_speed), visit(r.sbyte30), visit(r.sbyte31), visit(r.x);
        visit(r.y), visit(r.z), visit(r.battery), visit(r.TTC), visit(r.DTC);
    }
}

} // namespace

_OBD_SAVE_VALUE_STRUCT _OBD_SAVE_VALUE_STRUCT::fromBytes(const unsigned char *bytes)
{
    _OBD_SAVE_VALUE_STRUCT record {};
    visitFields(record, FieldReader(bytes));
    return record;
}

void _OBD_SAVE_VALUE_STRUCT::toBytes(unsigned char *bytes) const
{
    // visitFields needs a record it may change, since reading fills it, so a const record is
    // encoded from a copy.
    _OBD_SAVE_VALUE_STRUCT copy = *this;
    visitFields(copy, FieldWriter(bytes));
}

_FLASH_SAVE_VALUE_STRUCT _FLASH_SAVE_VALUE_STRUCT::fromBytes(const unsigned char *bytes)
{
    _FLASH_SAVE_VALUE_STRUCT record {};
    visitFields(record, FieldReader(bytes));
    return record;
}

void _FLASH_SAVE_VALUE_STRUCT::toBytes(unsigned char *bytes) const
{
    _FLASH_SAVE_VALUE_STRUCT copy = *this;
    visitFields(copy, FieldWriter(bytes));
}
