// Little-endian byte streams for the drawing program's binary files. Every field is written and
// read one byte at a time at an explicit position, so the files do not depend on the host's
// struct layout or byte order. A reader never reads past its end: a short read returns false,
// leaves the target as it was and ends the stream, so that every later read fails too (a file
// that ends early is read as far as it goes, field by field, never out of step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rumo {

class ByteWriter {
  public:
    void put_u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void put_i16(int16_t v);
    void put_i32(int32_t v);
    void put_f64(double v);
    void put_bytes(const void* data, size_t size);

    const std::string& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

  private:
    std::string bytes_;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

    bool get_u8(uint8_t& v);
    bool get_i16(int16_t& v);
    bool get_i32(int32_t& v);
    bool get_f64(double& v);
    // Copies `size` bytes, or nothing when fewer are left.
    bool get_bytes(void* out, size_t size);
    bool skip(size_t size);
    // Copies what is left of `size` bytes and returns how many that were; fewer than `size`
    // ends the stream.
    size_t get_some(void* out, size_t size);

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    // True once a read found fewer bytes than it asked for.
    bool ended_early() const { return endedEarly_; }

  private:
    bool end_early();

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool endedEarly_ = false;
};

// Little-endian encodings of single values, for checksums and byte-wise comparisons.
void store_i16(uint8_t* out, int16_t v);
void store_i32(uint8_t* out, int32_t v);
void store_f64(uint8_t* out, double v);
int16_t load_i16(const uint8_t* in);
int32_t load_i32(const uint8_t* in);
double load_f64(const uint8_t* in);

}  // namespace rumo
