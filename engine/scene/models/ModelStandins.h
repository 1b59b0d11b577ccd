#pragma once
// Stand-ins until the model attachments are built: the attachment creators
// make nothing and succeed.
