// What `ps` shows of the command: the arguments as given, except the passwords of database URLs.
#pragma once

// Overwrites, in place, the password of every "scheme://user:password@..." argument with '*',
// so that other users listing processes do not see it. Call after the arguments were copied.
void HidePasswordsFromProcessTitle(int argc, char** argv);
