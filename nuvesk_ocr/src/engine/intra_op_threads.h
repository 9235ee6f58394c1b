#pragma once

namespace nuvesk::ocr {

// The threads the detector may run an image on when the pack asks for
// `asked`: more than one only on cores the machine has free (its cores less
// the processes running or waiting, averaged over the last minute), and on
// at most half of its cores. A second thread waiting for a busy core costs
// more than it brings. `asked` 1 or less is kept (0 or less: the runtime's
// own choice).
int IntraOpThreads(int asked, int cores, double load);

// IntraOpThreads for this machine now.
int IntraOpThreadsNow(int asked);

}  // namespace nuvesk::ocr
