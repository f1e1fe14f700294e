#include "drawing/byte_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rumo {

void store_i16(uint8_t* out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out[0] = static_cast<uint8_t>(u & 0xFF);
    out[1] = static_cast<uint8_t>(u >> 8);
}

void store_i32(uint8_t* out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

void store_f64(uint8_t* out, double v) {
    const auto u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

int16_t load_i16(const uint8_t* in) {
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

int32_t load_i32(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

double load_f64(const uint8_t* in) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(in[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

void ByteWriter::put_i16(int16_t v) {
    uint8_t b[2];
    store_i16(b, v);
    put_bytes(b, 2);
}

void ByteWriter::put_i32(int32_t v) {
    uint8_t b[4];
    store_i32(b, v);
    put_bytes(b, 4);
}

void ByteWriter::put_f64(double v) {
    uint8_t b[8];
    store_f64(b, v);
    put_bytes(b, 8);
}

void ByteWriter::put_bytes(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
}

bool ByteReader::end_early() {
    pos_ = data_.size();
    endedEarly_ = true;
    return false;
}

size_t ByteReader::get_some(void* out, size_t size) {
    const size_t n = std::min(size, remaining());
    if (n > 0) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    if (n < size) end_early();
    return n;
}

bool ByteReader::get_bytes(void* out, size_t size) {
    if (remaining() < size) return end_early();
    if (size > 0) std::memcpy(out, data_.data() + pos_, size);
    pos_ += size;
    return true;
}

bool ByteReader::skip(size_t size) {
    if (remaining() < size) return end_early();
    pos_ += size;
    return true;
}

bool ByteReader::get_u8(uint8_t& v) {
    return get_bytes(&v, 1);
}

bool ByteReader::get_i16(int16_t& v) {
    uint8_t b[2];
    if (!get_bytes(b, 2)) return false;
    v = load_i16(b);
    return true;
}

bool ByteReader::get_i32(int32_t& v) {
    uint8_t b[4];
    if (!get_bytes(b, 4)) return false;
    v = load_i32(b);
    return true;
}

bool ByteReader::get_f64(double& v) {
    uint8_t b[8];
    if (!get_bytes(b, 8)) return false;
    v = load_f64(b);
    return true;
}

}  // namespace rumo
