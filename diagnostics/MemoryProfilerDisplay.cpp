/*
 * Reads the engine's heap counters on a repeating timer, keeps them as megabytes in public fields
 * and passes the text, built in a member buffer, to the label found on waking.
 */
#include "diagnostics/MemoryProfilerDisplay.h"

#include "platform/memory.h"

KB_REGISTER(MemoryProfilerDisplay, s) {}

float MemoryProfilerDisplay::ToMegabytes(uint64_t bytes) {
  // A multiplication replaces the division by 1,048,576: 3,145,728 bytes come out as about 3.
  return static_cast<float>(bytes) * 9.536743e-7f;  // 2^-20
}

void MemoryProfilerDisplay::Awake() {
  myText = GetComponent<kb::Text>();
}

void MemoryProfilerDisplay::Start() {
  InvokeRepeating("UpdateMemory", 0.0f, kReadingInterval, [this] { UpdateMemory(); });
}

// The readings go on without a label; only the text is skipped.
void MemoryProfilerDisplay::UpdateMemory() {
  m_allocatedRam = ToMegabytes(kb::Memory::allocatedBytes());
  m_reservedRam = ToMegabytes(kb::Memory::reservedBytes());
  if (!myText) return;
  Diagnostics::WriteMemoryText(_text, m_allocatedRam, m_reservedRam);
  Diagnostics::SetLabel(myText.Get(), _text.view());
}
