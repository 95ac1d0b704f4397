/*
 * Builds outgoing frames in one contiguous string and cuts an incoming byte stream back into
 * frames. The reader keeps its unread bytes between start_ and end_ of one buffer: prepare() makes
 * room behind end_, commit() moves end_ over what was written, and next() checks the header at
 * start_ and steps over a frame once it is whole. Payloads handed out are views into that buffer,
 * so a frame must be used before the next prepare(), feed() or compact(). The first malformed
 * header stores an error text, and next() answers Error from then on.
 */
#include "platform/r4sdk/Frame.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace r4sdk::wire {

void appendFrame(std::string& out, FrameKind kind, std::uint32_t id, std::string_view payload) {
  const std::size_t at = out.size();
  // Frames can be queued back to back in out. The pointer is taken after the resize, which may
  // move the string's storage.
  out.resize(at + kHeaderSize + payload.size());
  char* p = out.data() + at;
  // The length leaves out its own four bytes: a 5-byte payload gives 6 + 5 = 11 while out grows by
  // 15.
  putU32(p, static_cast<std::uint32_t>(kHeaderRest + payload.size()));
  p[4] = static_cast<char>(kFrameVersion);
  p[5] = static_cast<char>(kind);
  putU32(p + 6, id);
  if (!payload.empty()) std::memcpy(p + kHeaderSize, payload.data(), payload.size());
}

std::string makeFrame(FrameKind kind, std::uint32_t id, std::string_view payload) {
  std::string out;
  appendFrame(out, kind, id, payload);
  return out;
}

namespace {
// A buffer larger than this is given back once it is empty again.
constexpr std::size_t kKeepCapacity = 256 * 1024;
// Buffers of this size and more are mapped from the system.
constexpr std::size_t kMapFrom = 128 * 1024;
}  // namespace

ReadBuffer::ReadBuffer(ReadBuffer&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}

ReadBuffer& ReadBuffer::operator=(ReadBuffer&& o) noexcept {
  if (this != &o) {
    release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

// The new block is obtained before the old one is released, so a bad_alloc leaves the buffer as it
// was.
void ReadBuffer::resize(std::size_t size, std::size_t keep) {
  char* fresh;
  if (size >= kMapFrom) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    fresh = static_cast<char*>(p);
  } else {
    fresh = new char[size];
  }
  if (keep > 0) std::memcpy(fresh, data_, keep);
  release();
  data_ = fresh;
  size_ = size;
}

void ReadBuffer::release() {
  if (!data_) return;
  // The size alone tells how the memory was obtained, so this test must match the one in resize().
  if (size_ >= kMapFrom)
    ::munmap(data_, size_);
  else
    delete[] data_;
  data_ = nullptr;
  size_ = 0;
}

FrameReader::FrameReader(std::uint32_t maxFrame, KindMask accepted, std::size_t initialCapacity)
    : initialCapacity_(initialCapacity < 64 ? 64 : initialCapacity),
      maxFrame_(maxFrame),
      accepted_(accepted) {
  buf_.resize(initialCapacity_, 0);
}

char* FrameReader::prepare(std::size_t n) {
  if (start_ == end_) {
    start_ = end_ = 0;
    // A large frame has been handed out and the peer's next frame has not
    // begun: give the memory back.
    const std::size_t keep = n > initialCapacity_ ? n : initialCapacity_;
    if (buf_.size() > kKeepCapacity && buf_.size() > keep) buf_.resize(keep, 0);
  }
  if (buf_.size() - end_ < n) {
    // Move what is pending to the front first; grow only when that is not enough.
    if (start_ > 0) {
      std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    if (buf_.size() - end_ < n) {
      // Room for the rest of a frame whose length has arrived, at once;
      // otherwise double. Never past one largest frame plus this read's
      // room: a frame at the limit must not cost twice the limit.
      const std::size_t need = end_ + n;
      const std::size_t ceiling = kLengthSize + std::size_t{maxFrame_} + n;
      const std::size_t frame = incompleteFrameSize();
      // With 4096 bytes pending, a length of 100000 and n = 4096, the frame is 100004 bytes and
      // the buffer becomes 104100 in one step.
      std::size_t size = frame > 0 ? frame + n : buf_.size() * 2;
      if (size > ceiling) size = ceiling;
      // Several unread frames can push need past the ceiling; need wins, so n bytes fit.
      if (size < need) size = need;
      buf_.resize(size, end_);
    }
  }
  return buf_.data() + end_;
}

// n must not exceed the room that prepare() returned; it is not checked here.
void FrameReader::commit(std::size_t n) { end_ += n; }

std::size_t FrameReader::incompleteFrameSize() const {
  const std::size_t have = end_ - start_;
  if (!error_.empty() || have < kLengthSize) return 0;
  const std::uint32_t length = getU32(buf_.data() + start_);
  if (length < kHeaderRest || length > maxFrame_) return 0;
  const std::size_t frame = kLengthSize + std::size_t{length};
  return have < frame ? frame : 0;
}

void FrameReader::compact() {
  if (start_ != end_) return;
  start_ = end_ = 0;
  if (buf_.size() > kKeepCapacity && buf_.size() > initialCapacity_) buf_.resize(initialCapacity_, 0);
}

void FrameReader::feed(const char* data, std::size_t n) {
  if (n == 0) return;
  std::memcpy(prepare(n), data, n);
  commit(n);
}

bool FrameReader::fail(std::string why) {
  error_ = std::move(why);
  return false;
}

FrameReader::Result FrameReader::next(Frame& out) {
  if (!error_.empty()) return Result::Error;
  const std::size_t have = end_ - start_;
  const char* p = buf_.data() + start_;
  if (have < kLengthSize) return Result::NeedMore;
  const std::uint32_t length = getU32(p);
  if (length < kHeaderRest) {
    fail("malformed frame: length " + std::to_string(length) + " is shorter than its header");
    return Result::Error;
  }
  if (length > maxFrame_) {
    fail("malformed frame: length " + std::to_string(length) + " exceeds the maximum of " +
         std::to_string(maxFrame_));
    return Result::Error;
  }
  // Version and kind are checked as soon as their byte is there, so a bad frame is refused without
  // waiting for its payload.
  if (have >= kLengthSize + 1 && static_cast<std::uint8_t>(p[4]) != kFrameVersion) {
    fail("malformed frame: unknown version " + std::to_string(static_cast<std::uint8_t>(p[4])));
    return Result::Error;
  }
  if (have >= kLengthSize + 2) {
    const unsigned kind = static_cast<std::uint8_t>(p[5]);
    // The range test comes first because shifting a 32-bit mask by 32 or more is undefined.
    if (kind >= 32 || (accepted_ & (KindMask{1} << kind)) == 0) {
      fail("malformed frame: unexpected kind " + std::to_string(kind));
      return Result::Error;
    }
  }
  if (have < kLengthSize + length) return Result::NeedMore;
  out.kind = static_cast<FrameKind>(static_cast<std::uint8_t>(p[5]));
  out.id = getU32(p + 6);
  out.payload = std::string_view(p + kHeaderSize, length - kHeaderRest);
  start_ += kLengthSize + length;
  return Result::Frame;
}

}  // namespace r4sdk::wire
