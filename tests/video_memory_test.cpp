// Screen memory's block moves and fills keep the rules of single bytes: what lies past
// the end of video memory reads 0FFh and takes nothing, and a segment the adapter does
// not decode is not there at all.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine.h"
#include "platform/video_memory.h"

namespace {

constexpr std::size_t End = VideoMemorySize;

void fillWithOffsets() {
  machineReset(MachineConfig{});
  std::uint8_t* m = videoMemoryForTests();
  for (std::size_t i = 0; i < End; ++i) m[i] = static_cast<std::uint8_t>(i * 7);
}

std::uint8_t at(std::size_t offset) {
  return videoMemory()[offset];
}

TEST(VideoMemory, CopyAcrossTheEndReadsFFAndWritesNothingThere) {
  fillWithOffsets();
  const std::uint8_t last[2] = {at(End - 2), at(End - 1)};
  copyVideo(ColourSegment, End - 2, 100, 4); // the two bytes past the end read 0FFh
  EXPECT_EQ(at(100), last[0]);
  EXPECT_EQ(at(101), last[1]);
  EXPECT_EQ(at(102), 0xFF);
  EXPECT_EQ(at(103), 0xFF);
  EXPECT_EQ(at(104), static_cast<std::uint8_t>(104 * 7)) << "nothing after the count";

  fillWithOffsets();
  copyVideo(ColourSegment, 200, End - 2, 4); // only the two bytes inside are written
  EXPECT_EQ(at(End - 2), static_cast<std::uint8_t>(200 * 7));
  EXPECT_EQ(at(End - 1), static_cast<std::uint8_t>(201 * 7));
  EXPECT_EQ(at(End - 3), static_cast<std::uint8_t>((End - 3) * 7));
}

TEST(VideoMemory, OverlappingCopiesMoveAsAWhole) {
  // Two rows and a half moved one row down, then one row up: each arrives whole.
  const struct { std::size_t from, to; } cases[] = {{1000, 1160}, {1160, 1000}};
  for (const auto& c : cases) {
    fillWithOffsets();
    std::uint8_t expected[400];
    std::memcpy(expected, videoMemory() + c.from, sizeof expected);
    copyVideo(ColourSegment, c.from, c.to, sizeof expected);
    EXPECT_EQ(std::memcmp(videoMemory() + c.to, expected, sizeof expected), 0) << c.from;
  }
}

TEST(VideoMemory, FillStopsAtTheEnd) {
  fillWithOffsets();
  fillVideoCells(ColourSegment, End - 4, 5, 'x', 0x1E);
  EXPECT_EQ(at(End - 5), static_cast<std::uint8_t>((End - 5) * 7));
  for (std::size_t i = End - 4; i < End; i += 2) {
    EXPECT_EQ(at(i), 'x');
    EXPECT_EQ(at(i + 1), 0x1E);
  }
}

TEST(VideoMemory, ASegmentTheAdapterDoesNotDecodeIsNotThere) {
  fillWithOffsets();
  copyVideo(MonoSegment, 0, 160, 160);
  fillVideoCells(MonoSegment, 0, 80, 'x', 0x70);
  pokeVideo(MonoSegment, 0, 'x');
  EXPECT_EQ(peekVideo(MonoSegment, 0), 0xFF);
  for (std::size_t i = 0; i < 320; ++i) EXPECT_EQ(at(i), static_cast<std::uint8_t>(i * 7)) << i;
  MachineConfig mono;
  mono.adapter = Adapter::Mono;
  mono.startMode = 7;
  machineReset(mono);
  pokeVideo(MonoSegment, 0, 'm');
  EXPECT_EQ(peekVideo(MonoSegment, 0), 'm');
  EXPECT_EQ(peekVideo(ColourSegment, 0), 0xFF);
}

} // namespace
