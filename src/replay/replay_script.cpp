#include "replay_script.h"

#include "../text/bounded_text.h"

#include <string.h>

namespace {

ReplayStep Done(uint32_t count) { return ReplayStep{kStepDone, count, false, 0, 0}; }
ReplayStep Failed(uint32_t count, uint32_t error) { return ReplayStep{kStepDone, count, true, error, 0}; }
ReplayStep Waiting(ReplayStepKind kind, uint64_t untilUs) { return ReplayStep{kind, 0, false, 0, untilUs}; }

// What every call gets once the application has left the recording.
ReplayStep AfterTheScript(const ReplayScript &s, ReplayStep silent) {
    if (!s.options.failOnDivergence) return silent;
    return Failed(0, s.state == kReplayEnded ? kErrorReplayEnded : kErrorReplayDiverged);
}

bool Due(const ReplayScript &s, const SessionCall &call) {
    return call.needSent <= s.appSent && call.needReads <= s.readsDone;
}

// The next read's bytes wait for every write that had begun when the
// recorded read returned: its request, whichever thread sent it.
bool Answerable(const ReplayScript &s) { return s.read.needWrites <= s.writesMatched; }

// The recorded write ended otherwise than by taking every byte asked:
// short (its time-out ended it) or failed.
bool EndedEarly(const SessionCall &w) {
    const uint32_t staged = TraceStagedBytes(w.after[kWriteCount]);
    return w.failed || w.after[kWriteTransferred] < static_cast<int32_t>(staged);
}

void AppendByte(BoundedText *text, uint8_t byte) {
    TextAppend(text, byte < 0x10 ? "0x0" : "0x");
    TextAppendHex(text, byte);
    TextAppend(text, " ");
    TextAppendQuoted(text, &byte, 1);
}

void StartNotice(ReplayScript *s, BoundedText *text, const char *what) {
    *text = TextIn(s->notice, sizeof s->notice);
    TextAppend(text, "  Replay of ");
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(s->path), strlen(s->path));
    TextAppend(text, what);
}

void EndNotice(ReplayScript *s, BoundedText *text) {
    if (s->options.failOnDivergence) {
        TextAppend(text, "; its calls fail from here with ");
        TextAppendErrorCode(text, s->state == kReplayEnded ? kErrorReplayEnded : kErrorReplayDiverged);
    } else {
        TextAppend(text, "; the device is silent from here");
    }
    TextAppend(text, "\n");
    s->noticePending = true;
}

// The byte at `taken` of the write differs from the recording, or lies
// past all the recording sent.
ReplayStep Diverge(ReplayScript *s, const uint8_t *bytes, uint32_t count, uint32_t taken) {
    s->state = kReplayDiverged;
    BoundedText text;
    StartNotice(s, &text, kReplayDivergedWords);
    TextAppendUnsigned(&text, s->appSent + taken);
    TextAppend(&text, " of the session: ");
    if (s->haveSent) {
        TextAppend(&text, "recorded ");
        AppendByte(&text, s->sent.bytes[s->sentUsed]);
        TextAppend(&text, ", sent ");
    } else {
        TextAppend(&text, "the recording sent no more, sent ");
    }
    AppendByte(&text, bytes[taken]);
    TextAppend(&text, ", in write ");
    TextAppendUnsigned(&text, s->writes);
    TextAppend(&text, " of the replay (");
    TextAppendUnsigned(&text, count);
    TextAppend(&text, count == 1 ? " byte)" : " bytes)");
    if (s->haveSent) {
        TextAppend(&text, ", recorded at line ");
        TextAppendUnsigned(&text, s->sent.line);
    }
    EndNotice(s, &text);
    // Silent, the device takes the whole write; failing, only what matched.
    return s->options.failOnDivergence ? Failed(taken, kErrorReplayDiverged) : Done(count);
}

void End(ReplayScript *s) {
    s->state = kReplayEnded;
    BoundedText text;
    StartNotice(s, &text, " ended: the application reads on after ");
    if (s->lastReadLine == 0) {
        TextAppend(&text, "the recording, which holds no read");
    } else {
        TextAppend(&text, "the recording's last read (line ");
        TextAppendUnsigned(&text, s->lastReadLine);
        TextAppend(&text, ")");
    }
    EndNotice(s, &text);
}

// The session ends where a walk found the file no longer what the open
// checked: nothing more of it is played, whatever it holds now.
bool FileChanged(ReplayScript *s, const SessionWalk &walk) {
    if (walk.end != kWalkFileChanged && walk.end != kWalkFileCut) return false;
    s->state = kReplayEnded;
    BoundedText text;
    if (walk.end == kWalkFileCut) {
        StartNotice(s, &text, " ended: the recording was cut since the open, and now ends before line ");
    } else {
        StartNotice(s, &text, " ended: the recording changed since the open, at line ");
    }
    TextAppendUnsigned(&text, walk.endLine);
    TextAppend(&text, ", within the session");
    EndNotice(s, &text);
    return true;
}

// The walk's next call, false at its end or where the file changed.
bool Next(ReplayScript *s, SessionWalk *walk, SessionCall *call) {
    if (NextSessionCall(walk, call)) return true;
    FileChanged(s, *walk);
    return false;
}

bool NextRead(ReplayScript *s) {
    if (s->haveRead) return true;
    s->haveRead = Next(s, &s->readWalk, &s->read);
    s->readUsed = 0;
    return s->haveRead;
}

// When the next read's first byte may be handed out: at once, or with
// timing=recorded the recorded gap after the last read that gave data.
uint64_t DueAt(const ReplayScript &s) {
    if (!s.options.recordedTiming || !s.delivered || s.readUsed > 0 || s.read.byteCount == 0) return 0;
    const uint64_t gap = s.read.endUs > s.lastDataEndUs ? s.read.endUs - s.lastDataEndUs : 0;
    return s.lastDeliveryUs + gap;
}

} // namespace

uint32_t ReplayScriptOpen(ReplayScript *s, const char *path, const ReplayOptions &options, int32_t portNumber,
                          ReplayRefusal *refusal) {
    memset(s, 0, sizeof *s);
    s->options = options;
    strncpy(s->path, path, sizeof s->path - 1);
    const uint32_t error = ReplayFileOpen(path, &s->file);
    if (error != 0) {
        Refuse(refusal, error, 0, error == kErrorNotAFile ? kNotAFileReason : "the file cannot be opened (error %u)",
               error);
        return error;
    }
    const SessionChoice choice = {options.process, options.session, options.port != 0 ? options.port : portNumber};
    if (!FindRecordedSession(s->file, choice, &s->search, &s->session, refusal)) {
        ReplayFileClose(s->file);
        return refusal->code;
    }
    StartSessionWalk(&s->sentWalk, s->file, s->session, kWalkWrites);
    StartSessionWalk(&s->readWalk, s->file, s->session, kWalkReads);
    StartSessionWalk(&s->queryWalk, s->file, s->session, kWalkQueries);
    StartSessionWalk(&s->settingsWalk, s->file, s->session, kWalkSettings);
    StartSessionWalk(&s->closeWalk, s->file, s->session, kWalkCloses);
    s->state = kReplayPlaying;
    return 0;
}

void ReplayScriptClose(ReplayScript *s) { ReplayFileClose(s->file); }

ReplayStep ReplayScriptWrite(ReplayScript *s, const uint8_t *bytes, uint32_t count) {
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Done(count));
    ++s->writes;
    uint32_t taken = 0;
    // A write of no bytes still meets its recorded write, an empty one, so
    // that a read waiting on that write is answered: it looks one ahead.
    bool lookedAhead = count > 0;
    for (;;) {
        if (!s->haveSent || s->sentUsed == s->sent.byteCount) {
            if (s->haveSent && !s->sentCounted) {
                s->sentCounted = true;
                ++s->writesMatched;
            }
            // A short or failed write ends where it did, and the next
            // write goes on from there.
            if (s->haveSent && !s->sentOutcomeGiven && EndedEarly(s->sent) &&
                (s->sent.byteCount > 0 || taken < count)) {
                s->sentOutcomeGiven = true;
                s->appSent += taken;
                return s->sent.failed ? Failed(taken, s->sent.code) : Done(taken);
            }
            if (taken == count && lookedAhead) break;
            lookedAhead = true;
            s->haveSent = Next(s, &s->sentWalk, &s->sent);
            s->sentUsed = 0;
            s->sentOutcomeGiven = false;
            s->sentCounted = false;
            if (s->state != kReplayPlaying) {
                s->appSent += taken;
                return s->options.failOnDivergence ? Failed(taken, kErrorReplayEnded) : Done(count);
            }
            // Past the recording's last write, only a byte can diverge.
            if (!s->haveSent) return taken == count ? Done(taken) : Diverge(s, bytes, count, taken);
            continue;
        }
        if (taken == count) break;
        if (bytes[taken] != s->sent.bytes[s->sentUsed]) return Diverge(s, bytes, count, taken);
        ++taken;
        ++s->sentUsed;
    }
    s->appSent += taken;
    return Done(taken);
}

ReplayStep ReplayScriptRead(ReplayScript *s, uint8_t *bytes, uint32_t count, uint64_t nowUs) {
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Waiting(kStepSilent, 0));
    if (count == 0) return Done(0);
    if (!NextRead(s)) {
        if (s->state == kReplayPlaying) End(s);
        return AfterTheScript(*s, Waiting(kStepSilent, 0));
    }
    if (!Answerable(*s)) return Waiting(kStepWaitForSent, 0);
    const uint64_t dueAt = DueAt(*s);
    if (nowUs < dueAt) return Waiting(kStepWaitUntil, dueAt);
    if (s->readUsed == 0 && s->read.byteCount > 0) {
        s->delivered = true;
        s->lastDeliveryUs = nowUs;
        s->lastDataEndUs = s->read.endUs;
    }
    s->lastReadLine = s->read.line;
    const uint32_t left = s->read.byteCount - s->readUsed;
    const uint32_t n = count < left ? count : left;
    memcpy(bytes, s->read.bytes + s->readUsed, n);
    s->readUsed += n;
    if (s->readUsed < s->read.byteCount) return Done(n);
    // Handed out whole: its failure, if it had one, comes with its last byte.
    s->haveRead = false;
    ++s->readsDone;
    return s->read.failed ? Failed(n, s->read.code) : Done(n);
}

ReplayStep ReplayScriptQuery(ReplayScript *s, uint64_t nowUs, LineStatus *status) {
    status->errors = 0;
    status->inQueue = 0;
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Done(0));
    if (!s->haveQuery) s->haveQuery = Next(s, &s->queryWalk, &s->query);
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Done(0));
    if (s->haveQuery && Due(*s, s->query)) {
        s->haveQuery = false;
        if (s->query.failed) return Failed(0, s->query.code);
        status->errors = static_cast<uint32_t>(s->query.after[kQueryErrors]);
        status->inQueue = static_cast<uint32_t>(s->query.after[kQueryInQueue]);
        return Done(0);
    }
    // Beyond the recorded queries: what a read would be handed now.
    if (NextRead(s) && Answerable(*s) && nowUs >= DueAt(*s)) status->inQueue = s->read.byteCount - s->readUsed;
    return s->state == kReplayPlaying ? Done(0) : AfterTheScript(*s, Done(0));
}

ReplayStep ReplayScriptApplySettings(ReplayScript *s) {
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Done(0));
    if (!s->haveSetting) s->haveSetting = Next(s, &s->settingsWalk, &s->setting);
    if (s->state != kReplayPlaying) return AfterTheScript(*s, Done(0));
    if (s->haveSetting && Due(*s, s->setting)) {
        s->haveSetting = false;
        if (s->setting.result == 0) return Failed(0, s->setting.code);
    }
    return Done(0);
}

ReplayStep ReplayScriptClosePort(ReplayScript *s) {
    if (s->state != kReplayPlaying) return Done(0);
    if (!s->haveClose) s->haveClose = Next(s, &s->closeWalk, &s->close);
    if (!s->haveClose || !Due(*s, s->close)) return Done(0);
    s->haveClose = false;
    return Failed(0, s->close.code);
}

bool ReplayScriptTakeNotice(ReplayScript *s, char *text, size_t size) {
    if (!s->noticePending) return false;
    s->noticePending = false;
    strncpy(text, s->notice, size - 1);
    text[size - 1] = '\0';
    return true;
}
