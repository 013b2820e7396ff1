// What tests need of the failure record beyond the program's own use.
#pragma once

// Forgets earlier failures, for tests that run several flows in one process.
void RESET_FAILURES();
