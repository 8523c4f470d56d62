// The telemetry limit, plain C style: the same walk to the sample table and the same fields and
// printf as telemetry_peer, but the file read through one mmap (no system call per sample).
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Maps the whole file, walks from its start to the sample table by the sizes stored in it, and
// prints one CSV line per sample. main sets the two shared variables first, since read32 checks
// its offsets against them and skip builds on read32. Exit code 2 means the file could not be
// opened or mapped, 1 that the walk failed; the first entry without a GPS record just ends the
// list.
static const unsigned char *file;
static uint64_t fileSize;

static int read32(uint32_t offset, uint32_t *value)
{
    // Added in 64 bits: offset 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass the check.
    if ((uint64_t)offset + 4 > fileSize)
        return 0;
    const unsigned char *b = file + offset;
    *value = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
    return 1;
}

static int skip(uint32_t *position)
{
    uint32_t size;
    if (!read32(*position, &size))
        return 0;
    *position += size;
    return 1;
}

static double field(const char *record, int offset, int room, int integer)
{
    // Fields are not terminated, so strtol or strtod could run on into the next one. The widest
    // read here is 12 characters, which fits with its zero.
    char text[16];
    memcpy(text, record + offset, (size_t)room);
    text[room] = 0;
    return integer ? (double)strtol(text, NULL, 10) : strtod(text, NULL);
}

static double degrees(double value)
{
    // Degrees and minutes are packed as ddmm.mmmm: 3733.1234 gives d = 37 and 33.1234 / 60, so
    // 37.552057.
    double t = value / 100.0, d = trunc(t);
    return (t - d) * 100.0 / 60.0 + d;
}

int main(int argc, char **argv)
{
    int fd;
    struct stat info;
    if (argc != 2 || (fd = open(argv[1], O_RDONLY)) < 0 || fstat(fd, &info) != 0 || info.st_size == 0)
        return 2;
    fileSize = (uint64_t)info.st_size;
    void *map = mmap(NULL, (size_t)fileSize, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return 2;
    file = (const unsigned char *)map;
    uint32_t first, position, limit, i;
    if (!read32(0, &first))
        return 1;
    // Adding 8 enters a box past its header, while skip passes a whole box.
    position = first + 8;
    if (!skip(&position))
        return 1;
    position += 8;
    if (!skip(&position))
        return 1;
    position += 8;
    for (i = 0; i < 3; ++i)
        if (!skip(&position))
            return 1;
    position += 8;
    if (!skip(&position) || !read32(position, &limit))
        return 1;
    const uint32_t base = position + 16;
    puts("index,x,y,z,latitude,longitude,hdop,speed,unit,satellites");
    // limit only caps the loop; usually a break ends it.
    for (i = 0; i < limit; ++i) {
        uint32_t offset;
        if (!read32(base + 16 * i, &offset) || (uint64_t)offset + 111 > fileSize)
            break;
        const char *r = (const char *)file + offset;
        if (memcmp(r, "GPS", 3) != 0)
            break;
        // The sign comes from the letters at 80 and 94 alone.
        const double lat = fabs(field(r, 69, 11, 0)), lon = fabs(field(r, 82, 12, 0));
        printf("%u,%.4f,%.4f,%.4f,%.6f,%.6f,%.1f,%.1f,%s,%d\n", i, (float)field(r, 30, 5, 1) * 0.00390625f,
            (float)field(r, 35, 5, 1) * 0.00390625f, (float)field(r, 40, 5, 1) * 0.00390625f,
            degrees(r[80] == 'N' ? lat : -lat), degrees(r[94] == 'E' ? lon : -lon), field(r, 55, 6, 0),
            field(r, 63, 6, 0), field(r, 61, 2, 1) == 1 ? "mi/h" : "km/h", (int)field(r, 52, 3, 1));
    }
    return 0;
}
