/* The link operations, as the program and a kernel call them.
 *
 * Our own declaration of the link library's C interface under its published
 * names and signatures. What this library adds of its own is declared apart,
 * in mathlink_extensions.h. Integer results are nonzero for success unless a
 * comment says otherwise.
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MLEnvironment* MLENV;
typedef struct MLink* MLINK;
typedef struct MLYieldParams* MLYieldParameters;

typedef int (*MLYieldFunctionObject)(MLINK, MLYieldParameters);
typedef void (*MLMessageHandlerObject)(MLINK, int, int);

/* Packet types: a packet is an expression whose head names it. */
#define ILLEGALPKT 0
#define CALLPKT 7
#define EVALUATEPKT 13
#define RETURNPKT 3
#define SUSPENDPKT 17
#define RESUMEPKT 18
#define INPUTPKT 1
#define TEXTPKT 2
#define RETURNTEXTPKT 4
#define MESSAGEPKT 5
#define MENUPKT 6
#define INPUTNAMEPKT 8
#define OUTPUTNAMEPKT 9
#define SYNTAXPKT 10
#define DISPLAYPKT 11
#define DISPLAYENDPKT 12
#define ENTERTEXTPKT 14
#define ENTEREXPRPKT 15
#define RETURNEXPRPKT 16
#define BEGINDLGPKT 19
#define ENDDLGPKT 20

/* Token types, as MLGetNext and MLGetType report them. */
#define MLTKERR 0
#define MLTKSTR 34
#define MLTKSYM 35
#define MLTKREAL 42
#define MLTKINT 43
#define MLTKFUNC 70

/* Out-of-band messages. */
#define MLTerminateMessage 1
#define MLInterruptMessage 2
#define MLAbortMessage 3

/* Error codes, as MLError gives them and MLErrorString explains them. */
#define MLEOK 0
#define MLEDEAD 1
#define MLEGBAD 2
#define MLEGSEQ 3
#define MLEPBTK 4
#define MLEPSEQ 5
#define MLEMEM 8
#define MLEACCEPT 9
#define MLECONNECT 10
#define MLECLOSED 11
#define MLEGETENDPACKET 24
#define MLEABORT 25
#define MLEBADPARAM 29
#define MLEINIT 31
#define MLEARGV 32
#define MLEPROTOCOL 33
#define MLEMODE 34
#define MLELAUNCH 35
#define MLENAMETAKEN 39
#define MLEBADNAME 41
#define MLEBADHOST 42

/* Start and end. */
MLENV MLInitialize(void* parameters);
void MLDeinitialize(MLENV env);
MLINK MLOpenArgcArgv(MLENV env, int argc, char** argv, int* error);
const char* MLErrorString(MLENV env, long code);
int MLAlert(MLENV env, const char* message);
const char* MLName(MLINK link);
int MLConnect(MLINK link);
void MLClose(MLINK link);
int MLScanString(char** argv, char*** argv_end, char** commandline, char** buf);

/* Callbacks. */
int MLSetYieldFunction(MLINK link, MLYieldFunctionObject yield);
int MLSetMessageHandler(MLINK link, MLMessageHandlerObject handler);

/* Reading. */
int MLNextPacket(MLINK link);
int MLNewPacket(MLINK link);
int MLGetNext(MLINK link);
int MLGetType(MLINK link);
int MLGetInteger(MLINK link, int* value);
int MLGetDouble(MLINK link, double* value);
int MLGetString(MLINK link, const char** text);
void MLDisownString(MLINK link, const char* text);
int MLGetSymbol(MLINK link, const char** name);
void MLDisownSymbol(MLINK link, const char* name);
int MLGetFunction(MLINK link, const char** head, int* count);
int MLCheckFunction(MLINK link, const char* head, long* count);
int MLTransferExpression(MLINK destination, MLINK source);
int MLReady(MLINK link);

/* Writing. */
int MLPutFunction(MLINK link, const char* head, int count);
int MLPutString(MLINK link, const char* text);
int MLPutSymbol(MLINK link, const char* name);
int MLPutInteger(MLINK link, int value);
int MLPutDouble(MLINK link, double value);
int MLPutNext(MLINK link, int token);
int MLPut8BitCharacters(MLINK link, long remaining, const unsigned char* bytes, long count);
int MLEndPacket(MLINK link);
int MLFlush(MLINK link);
int MLPutMessage(MLINK link, int message);

/* Errors. */
int MLError(MLINK link);
int MLClearError(MLINK link);

#ifdef __cplusplus
}
#endif
