#pragma once
// What a run of the game loop shows and feeds besides the game itself. The loop is the same for
// every run (app/headless_runner.cpp); only the presenter differs:
//   none          headless: fixed 1/60 s frames, nothing drawn
//   the window    real frame time, SDL input and sound, the frame drawn and swapped
//   a screenshot  fixed 1/60 s frames like headless, the last one drawn offscreen into a PNG
#include <cstdint>

namespace kb {
class Engine;
}

namespace kb::app {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // After the engine is made, before the first scene loads; false ends the run with exit code 1
  // (the presenter has said why).
  virtual bool Attach(Engine& engine) = 0;
  // Before frame `index` (from 0); `last` on the final frame of a run with a frame count.
  // Returns the real seconds this frame covers.
  virtual float BeginFrame(Engine& engine, uint64_t index, bool last) = 0;
  virtual void EndFrame(Engine& engine, uint64_t index, bool last) = 0;
  // After the game has quit and its objects are gone, before the engine goes.
  virtual void Detach(Engine& engine) = 0;
  // The run's exit code when the game itself ran to its end (a screenshot that could not be
  // written makes it 1).
  virtual int exitCode() const { return 0; }
  // The game sees a window (links open on the desktop, the focus comes from the window).
  virtual bool windowed() const { return false; }
};

}  // namespace kb::app
