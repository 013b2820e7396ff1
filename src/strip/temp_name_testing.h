// What tests need of the temporary-name serial beyond the program's own use.
#pragma once

// Starts the serial again from 0, as at program start.
void RESET_TEMP_NAME_SERIAL();
